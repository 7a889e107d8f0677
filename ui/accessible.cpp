/*
 * Gives Qt's accessibility layer interfaces for the program's own kinds of widget, and measures
 * how wide a title bar must be. install_accessible_kinds registers accessible_kind as a factory;
 * Qt calls it with a class name and an object and gets back a matching interface, or null, which
 * leaves the object to Qt's other factories. The interfaces hold no copies of a widget's texts but
 * read them at each call.
 */
#include "ui/accessible.h"

#include "ui/help.h"
#include "ui/windows.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QFontMetrics>

#include <algorithm>

namespace tonbrix {

namespace {

// The windows that a window of ours opens disabling itself.
bool is_dialog(WindowId id) {
    return id == WindowId::Form2 || id == WindowId::Form3 || id == WindowId::Form5 ||
           id == WindowId::Form6;
}

// Return and Space press it as a click does; a screen reader's press action too.
class HotspotAccessible : public QAccessibleWidget {
public:
    explicit HotspotAccessible(Hotspot* hotspot) : QAccessibleWidget(hotspot, QAccessible::Link) {}

    QStringList actionNames() const override {
        return QStringList{pressAction()} << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            static_cast<Hotspot*>(widget())->press();
        else
            QAccessibleWidget::doAction(action);
    }
};

// A picture with a name shows something to read; one without only decorates.
class PictureAccessible : public QAccessibleWidget {
public:
    explicit PictureAccessible(Picture* picture) : QAccessibleWidget(picture) {}

    QAccessible::Role role() const override {
        // Decided at each call, so a name set after the picture was made still counts.
        return widget()->accessibleName().isEmpty() ? QAccessible::Client : QAccessible::Graphic;
    }
};

class NamedComboBoxAccessible : public QAccessibleWidget {
public:
    explicit NamedComboBoxAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        // Only the value is answered here; the name is left to QAccessibleWidget, which gives the
        // accessible name set in the constructor.
        if (kind == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(kind);
    }
    // Its list of choices, as Qt's own combo box gives it.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        // childCount and indexOfChild must agree with this: the list view is the single child, at
        // index 0, and another object has index -1.
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == box()->view() ? 0 : -1;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction()} << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* accessible_kind(const QString& class_name, QObject* object) {
    // This catches subclasses of Window too: AboutWindow's Form5 makes it a dialog, while
    // ArchiveWizard's Form4 makes it a plain window.
    if (auto* window = qobject_cast<Window*>(object))
        return new QAccessibleWidget(window, is_dialog(window->id()) ? QAccessible::Dialog
                                                                     : QAccessible::Window);
    // Matched by name alone, so the cast relies on the class of this name being a QWidget.
    if (class_name == QLatin1String("tonbrix::SoundPictureWindow"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (auto* hotspot = qobject_cast<Hotspot*>(object))
        return new HotspotAccessible(hotspot);
    if (auto* picture = qobject_cast<Picture*>(object))
        return new PictureAccessible(picture);
    if (class_name == QLatin1String("tonbrix::SoundPictureView"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    if (auto* box = qobject_cast<NamedComboBox*>(object))
        return new NamedComboBoxAccessible(box);
    return nullptr;
}

} // namespace

void install_accessible_kinds() {
    // A local static is initialised once, so further calls do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(accessible_kind);
        return true;
    }();
    static_cast<void>(installed);
}

NamedComboBox::NamedComboBox(QWidget* parent, const QString& name) : QComboBox(parent) {
    setAccessibleName(name);
}

int title_bar_width(const QString& title) {
    QFont face = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    face.setBold(true);
    // A face sized in pixels reports -1 point, so it too ends up at 11.
    face.setPointSizeF(std::max(face.pointSizeF(), 11.0));
    // A close, a minimise and a maximise button, and the bar's margins.
    constexpr int buttons = 3 * 32 + 2 * 12;
    // The buttons and margins add 3 * 32 + 2 * 12 = 120 pixels, so a title drawn 200 pixels wide
    // needs 320.
    return QFontMetrics(face).horizontalAdvance(title) + buttons;
}

} // namespace tonbrix
