#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace tonbrix::testing {

// A window's control found by its Qt object name, the name a person's tools see. A name the
// window does not hold, or holds for more than one control of the type, ends the test saying
// so.
template <class Control> Control* control(const QObject& window, const QString& name) {
    const QList<Control*> found = window.findChildren<Control*>(name);
    if (found.size() != 1)
        qFatal("%s holds %s %s named \"%s\"", window.metaObject()->className(),
               found.isEmpty() ? "no" : "more than one", Control::staticMetaObject.className(),
               qPrintable(name));
    return found.first();
}
template <class Control> Control* control(const QObject* window, const QString& name) {
    return control<Control>(*window, name);
}

} // namespace tonbrix::testing
