/*
 * Turns a JSON value into indented UTF-8 text and puts it in place of a file. encode() starts
 * appendValue() at depth 0, which calls itself for nested arrays and objects and appends
 * everything to one shared byte array. write() encodes only after the temporary file has opened,
 * and the target changes only at commit(), so each earlier failure leaves the old file in place.
 */
#include "core/accounts/jsonfilewriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>

namespace {

constexpr int kIndentWidth = 2;

void appendString(QByteArray &out, const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            escaped += u"\\\"";
            break;
        case '\\':
            escaped += u"\\\\";
            break;
        case '/':
            escaped += u"\\/";
            break;
        case '\b':
            escaped += u"\\b";
            break;
        case '\f':
            escaped += u"\\f";
            break;
        case '\n':
            escaped += u"\\n";
            break;
        case '\r':
            escaped += u"\\r";
            break;
        case '\t':
            escaped += u"\\t";
            break;
        default:
            if (c.unicode() < 0x20)
                escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    escaped += u'"';
    // Converted whole, so surrogate pairs stay one character.
    out += escaped.toUtf8();
}

void appendNumber(QByteArray &out, double number)
{
    // Integral values print without a fraction; JSON has no NaN or infinity.
    if (!std::isfinite(number))
        out += "null";
    else if (number == std::trunc(number) && std::abs(number) < 1e15)
        out += QByteArray::number(static_cast<qint64>(number));
    else
        out += QByteArray::number(number, 'g', 17);
}

// The caller has already indented the first line, so a value starts with no spaces and ends with
// no newline. Members sit at depth + 1 and the closing bracket at depth: inside a top-level
// object, an array's items get four spaces and its bracket two.
void appendValue(QByteArray &out, const QJsonValue &value, int depth)
{
    const QByteArray inner(kIndentWidth * (depth + 1), ' ');
    const QByteArray outer(kIndentWidth * depth, ' ');
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double:
        appendNumber(out, value.toDouble());
        break;
    case QJsonValue::String:
        appendString(out, value.toString());
        break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        if (array.isEmpty()) {
            out += "[]";
            break;
        }
        out += "[\n";
        for (qsizetype i = 0; i < array.size(); ++i) {
            out += inner;
            appendValue(out, array.at(i), depth + 1);
            out += i + 1 < array.size() ? ",\n" : "\n";
        }
        out += outer + ']';
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out += "{}";
            break;
        }
        out += "{\n";
        QStringList keys = object.keys();
        // The order is by UTF-16 code unit and case-sensitive, so "Z" comes before "a".
        keys.sort();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            out += inner;
            appendString(out, keys.at(i));
            out += " : ";
            appendValue(out, object.value(keys.at(i)), depth + 1);
            out += i + 1 < keys.size() ? ",\n" : "\n";
        }
        out += outer + '}';
        break;
    }
    }
}

} // namespace

QByteArray JsonFileWriter::encode(const QJsonValue &value)
{
    QByteArray out;
    appendValue(out, value, 0);
    return out;
}

bool JsonFileWriter::write(const QString &path, const QJsonValue &value, QString *reason)
{
    QSaveFile file(path);
    // The reason is fetched before cancelWriting(), so it describes the call that failed.
    const auto fail = [&] {
        if (reason)
            *reason = file.errorString();
        file.cancelWriting();
        return false;
    };
    // Unbuffered, so a short write (a full disk) shows in write()'s count: QSaveFile's own final
    // flush would let a truncated file replace the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail();
    const QByteArray bytes = encode(value);
    // A short write leaves the reason unset; the next write of the rest fails with it.
    for (qint64 written = 0; written < bytes.size();) {
        // Each round offers only what is left: if 60 of 100 bytes were taken, the next call gets
        // the last 40. A count of 0 must end the loop too, or it would never finish.
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0)
            return fail();
        written += count;
    }
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}
