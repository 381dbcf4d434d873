#pragma once

#include <QByteArray>
#include <QString>

// Local files for transfer tests.
namespace TestFiles {

// Bytes that differ from position to position and from seed to seed, so a shifted, repeated or
// missing stretch never compares equal.
QByteArray pattern(qint64 size, int seed = 0);

// Writes the data to the path (replacing what is there, making its folder) and returns the path;
// fails the test process when it cannot.
QString write(const QString &path, const QByteArray &data);

QByteArray read(const QString &path);

} // namespace TestFiles
