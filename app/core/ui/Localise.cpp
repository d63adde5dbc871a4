/*
 * Walks a finished window and swaps text ids for texts. LocaliseForm handles the window's own
 * title and icon, then passes each descendant widget to LocaliseWidget and each action to
 * LocaliseAction; tree and table headers go on to LocaliseColumns. An id must be above 0 before a
 * text is written, so other captions stay as they are. Widgets and actions must exist before the
 * call, since it visits just the children it finds then.
 */
#include "core/ui/Localise.h"

#include "core/TextTable.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVariant>

namespace {

// A property that was never set arrives as an invalid variant and gives 0, which the callers treat
// as no id.
int IdOf(const QVariant& v) { return v.isValid() ? TextIdOf(v.toString()) : 0; }

void LocaliseColumns(QWidget* w) {
    const QStringList tags = w->property("columnTags").toStringList();
    if (tags.isEmpty())
        return;
    if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        for (int c = 0; c < tags.size() && c < tree->columnCount(); ++c)
            if (const int id = TextIdOf(tags.at(c)); id > 0)
                tree->headerItem()->setText(c, GetResText(id));
    } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
        for (int c = 0; c < tags.size() && c < table->columnCount(); ++c)
            if (const int id = TextIdOf(tags.at(c)); id > 0) {
                // A table has no item for a header section until one is set, so one is made before
                // its text is written; the table then owns it.
                if (!table->horizontalHeaderItem(c))
                    table->setHorizontalHeaderItem(c, new QTableWidgetItem);
                table->horizontalHeaderItem(c)->setText(GetResText(id));
            }
    }
}

void LocaliseWidget(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (const int id = IdOf(label->property("tag")); id > 0)
            label->setText(GetResText(id));
        return;
    }
    if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (const int id = IdOf(tabs->tabData(i)); id > 0)
                tabs->setTabText(i, GetResText(id));
            if (const int id = TextIdOf(tabs->tabToolTip(i)); id > 0)
                tabs->setTabToolTip(i, GetResText(id));
        }
        return;
    }
    if (qobject_cast<QTreeWidget*>(w) || qobject_cast<QTableWidget*>(w)) {
        LocaliseColumns(w);
        return;
    }
    if (const int id = IdOf(w->property("tag")); id > 0) {
        // A group box keeps its caption in title, not text. For other widgets the declared
        // property is checked first, because setProperty with an undeclared name would merely add
        // a dynamic property.
        if (auto* group = qobject_cast<QGroupBox*>(w))
            group->setTitle(GetResText(id));
        else if (w->metaObject()->indexOfProperty("text") >= 0)
            w->setProperty("text", GetResText(id));
    }
    if (const int id = TextIdOf(w->toolTip()); id > 0)
        w->setToolTip(GetResText(id));
}

// Menu items and toolbar buttons are actions: a numeric caption or tooltip is an id.
void LocaliseAction(QAction* a) {
    if (const int id = TextIdOf(a->text()); id > 0)
        a->setText(GetResText(id));
    if (const int id = TextIdOf(a->toolTip()); id > 0)
        a->setToolTip(GetResText(id));
}

} // namespace

void LocaliseForm(QWidget* form, bool takeMainIcon) {
    if (!form)
        return;
    if (const int id = IdOf(form->property("tag")); id > 0)
        form->setWindowTitle(GetResText(id));
    if (takeMainIcon)
        form->setWindowIcon(QApplication::windowIcon());
    const QFont formFont = form->font();
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // Starting from the widget's own font keeps its size; family and boldness follow the form.
        QFont f = w->font();
        f.setFamily(formFont.family());
        f.setBold(formFont.bold());
        w->setFont(f);
        LocaliseWidget(w);
    }
    for (QAction* a : form->findChildren<QAction*>())
        LocaliseAction(a);
}
