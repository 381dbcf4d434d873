#pragma once

#include <QString>
#include <QStringView>

// The one reading of an object key's folder structure. A listing of the folder P with the
// delimiter "/" gives folder keys P + name + "/" and file keys P + name, the name holding no "/"
// (and a folder's name may be empty: "a//" is the folder "" inside "a/"). So a key's own final
// "/" marks a folder and is set aside, and what remains splits at its last "/" into the parent
// (up to and including that "/"; "" at the bucket root) and the name (the rest). Names never
// hold a "/", and parent + name, plus "/" for a folder, gives the key back:
//
//     key        name     parent   folder
//     a/b.txt    b.txt    a/       no
//     a/b/       b        a/       yes
//     a//        ""       a/       yes
//     //         ""       /        yes
//     /          ""       ""       yes
//     ""         ""       ""       no
//
// No state: any thread.
namespace ObjectKey {

// Whether the key ends in "/", as a folder's key (its marker's) does.
bool isFolder(QStringView key);
// The key's last piece, a folder's final "/" aside.
QString name(QStringView key);
// The folder key whose listing holds the key; "" at the bucket root.
QString parent(QStringView key);

} // namespace ObjectKey
