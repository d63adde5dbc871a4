#pragma once
// Test helper: a page's widget by its object name; a name that is not there stops the test
// program with the name, rather than failing later on a null pointer.

#include <QObject>
#include <QString>

template <class T> T* Child(const QObject* parent, const char* name) {
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("%s has no %s named %s", qPrintable(parent->objectName()), T::staticMetaObject.className(),
               name);
    return child;
}
