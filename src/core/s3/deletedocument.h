#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The body of a multi-object delete request and its Content-MD5. Any thread.
namespace DeleteDocument {

// A quiet Delete document for the keys, in their order, with no XML declaration and no white
// space between elements. "&", "<" and ">" are escaped; tab, line feed, carriage return and the
// C1 control characters are written as character references, since a parser would turn a
// literal carriage return into a line feed and delete another key.
QByteArray build(const QStringList &keys);

// Whether XML 1.0 can carry the key at all: not when it holds a C0 control character other than
// tab, line feed and carriage return, U+FFFE, U+FFFF or a lone surrogate.
bool canCarry(const QString &key);

// The Base64 MD5 digest of the document, the value of its "content-md5" header.
QString contentMD5(const QByteArray &document);

} // namespace DeleteDocument
