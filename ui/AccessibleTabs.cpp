/*
 * Gives Qt's accessibility layer its own interfaces for tab bars, with each tab a child that
 * reports its name, place and state. Once the factory is installed, a query for a bar builds the
 * bar's interface, which makes the tabs' interfaces on request and keeps them by index. A tab
 * holds just its bar and index and reads the rest from the live widget at each call. Selection
 * travels the other way: the bar's signal becomes state events for the old and the new tab.
 * Installation has to precede the first query for a bar, since Qt caches the interface it gets.
 */
#include "AccessibleTabs.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTabBar>

#include <vector>

namespace {

// The search resumes after the character that follows the removed one, so the second ampersand of
// a pair survives: "R&&D &x" becomes "R&D x".
QString WithoutMnemonic(QString text)
{
    // «&&» is a literal ampersand; a single «&» marks the mnemonic.
    for (qsizetype i = text.indexOf(QLatin1Char('&')); i >= 0; i = text.indexOf(QLatin1Char('&'), i + 1))
        text.remove(i, 1);
    return text;
}

class TAccessibleTabBar;

// One tab: not an object of its own, so the bar's interface makes and keeps it.
class TAccessibleTab : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TAccessibleTab(TAccessibleTabBar *bar, int index) : Bar(bar), Index(index) {}

    bool isValid() const override;
    // With no QObject behind a tab, Qt cannot tie the interface's lifetime to one; the bar's
    // destructor ends it instead.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast adjusts the address to the second base; a plain this turned into void * would
        // point at the wrong one.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QTabBar *TabBar() const;
    TAccessibleTabBar *Bar;
    int Index;
};

class TAccessibleTabBar : public QAccessibleWidget {
public:
    explicit TAccessibleTabBar(QTabBar *bar) : QAccessibleWidget(bar, QAccessible::PageTabList), Current(bar->currentIndex())
    {
        // A reader that keeps the tabs' states is told which lost and which took the selection.
        QObject::connect(bar, &QTabBar::currentChanged, bar, [this](int index) {
            // The event's state marks which flags changed, not their new values, so one serves
            // both tabs and the reader asks state() for the value.
            QAccessible::State selected;
            selected.selected = true;
            // With no tab selected the index is -1 and child() gives null. The count check keeps
            // an index past the last tab from reaching a scroll button.
            for (const int tab : {Current, index})
                if (QAccessibleInterface *face = child(tab); face && tab < TabBar()->count()) {
                    QAccessibleStateChangeEvent event(face, selected);
                    QAccessible::updateAccessibility(&event);
                }
            // Kept because the signal does not tell which tab was left.
            Current = index;
        });
    }
    ~TAccessibleTabBar() override
    {
        // Slots never asked for are null. Deleting by id also takes the tab out of Qt's cache,
        // which would otherwise keep a dangling pointer.
        for (TAccessibleTab *tab : Tabs)
            if (tab)
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(tab));
    }

    QTabBar *TabBar() const { return static_cast<QTabBar *>(object()); }
    // The bar is called by its current tab, as Qt's own bar is.
    QString text(QAccessible::Text t) const override
    {
        // A name set on the bar itself wins, and with no current tab the base class answers.
        if (t == QAccessible::Name && TabBar()->currentIndex() >= 0 && TabBar()->accessibleName().isEmpty())
            if (QAccessibleInterface *tab = child(TabBar()->currentIndex()))
                return tab->text(t);
        return QAccessibleWidget::text(t);
    }
    // The tabs first, in Qt's numbering, then the scroll buttons Qt counts after them.
    int childCount() const override { return TabBar()->count() + QAccessibleWidget::childCount(); }
    // With 3 tabs and 2 scroll buttons, 0 to 2 are tabs, 3 and 4 become the base class's 0 and 1,
    // and 5 gives null.
    QAccessibleInterface *child(int index) const override
    {
        const int tabs = TabBar()->count();
        if (index < 0 || index >= childCount())
            return nullptr;
        if (index >= tabs)
            return QAccessibleWidget::child(index - tabs);
        // Slots skipped over stay null until asked for. The list does not shrink, so a removed
        // tab's interface remains and reports itself invalid.
        if (Tabs.size() <= static_cast<std::size_t>(index))
            Tabs.resize(static_cast<std::size_t>(index) + 1, nullptr);
        // Taken after the resize, which could move the elements; assigning through it fills the
        // slot.
        TAccessibleTab *&tab = Tabs[static_cast<std::size_t>(index)];
        if (!tab) {
            tab = new TAccessibleTab(const_cast<TAccessibleTabBar *>(this), index);
            QAccessible::registerAccessibleInterface(tab);
        }
        return tab;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (std::size_t i = 0; i < Tabs.size(); ++i)
            if (Tabs[i] == child)
                return static_cast<int>(i);
        // The reverse of child(): with 3 tabs, widget 1 is 4. A miss must stay -1, as adding the
        // count would make it 2, a real tab.
        const int widget = QAccessibleWidget::indexOfChild(child);
        return widget < 0 ? -1 : TabBar()->count() + widget;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Accessibility passes screen coordinates while tabAt() wants the bar's own; it gives -1
        // where there is no tab.
        const int index = TabBar()->tabAt(TabBar()->mapFromGlobal(QPoint(x, y)));
        return index >= 0 ? child(index) : QAccessibleWidget::childAt(x, y);
    }

private:
    // Slot i serves tab i; mutable because the const child() fills it on demand.
    mutable std::vector<TAccessibleTab *> Tabs;
    int Current;
};

QTabBar *TAccessibleTab::TabBar() const { return Bar->TabBar(); }

// The bar is checked first: once its widget is gone, TabBar() is null and count() could not be
// called.
bool TAccessibleTab::isValid() const { return Bar->isValid() && Index < TabBar()->count(); }

QWindow *TAccessibleTab::window() const { return Bar->window(); }

QAccessibleInterface *TAccessibleTab::parent() const { return Bar; }

QString TAccessibleTab::text(QAccessible::Text t) const
{
    if (!isValid())
        return {};
    switch (t) {
    case QAccessible::Name: {
        // An explicit accessible name is used as it stands; only the visible label has mnemonics
        // to strip.
        const QString name = TabBar()->accessibleTabName(Index);
        return name.isEmpty() ? WithoutMnemonic(TabBar()->tabText(Index)) : name;
    }
    case QAccessible::Description: return TabBar()->tabToolTip(Index);
    default: return {};
    }
}

QRect TAccessibleTab::rect() const
{
    if (!isValid())
        return {};
    const QRect local = TabBar()->tabRect(Index);
    return QRect(TabBar()->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State TAccessibleTab::state() const
{
    QAccessible::State state;
    if (!isValid())
        return state;
    QTabBar *bar = TabBar();
    state.selectable = true;
    state.selected = Index == bar->currentIndex();
    state.focusable = true;
    // Keyboard focus belongs to the whole bar, so the current tab stands for it.
    state.focused = state.selected && bar->hasFocus();
    state.disabled = !bar->isTabEnabled(Index);
    state.invisible = !bar->isVisible() || !bar->isTabVisible(Index);
    // A bar too narrow for its tabs scrolls some of them outside its own rectangle.
    state.offscreen = !bar->rect().intersects(bar->tabRect(Index));
    return state;
}

void TAccessibleTab::doAction(const QString &name)
{
    // A change of tab emits currentChanged, so the bar's handler sends the state events; pressing
    // the current tab sends none.
    if (name == pressAction() && isValid())
        TabBar()->setCurrentIndex(Index);
}

QAccessibleInterface *TabBarFactory(const QString &className, QObject *object)
{
    // Qt tries the class name and then its base classes, so subclasses of QTabBar arrive here too.
    // Null lets Qt go on to other factories.
    if (className == QLatin1String("QTabBar") && object && object->isWidgetType())
        return new TAccessibleTabBar(static_cast<QTabBar *>(object));
    return nullptr;
}

} // namespace

void InstallAccessibleTabs()
{
    // A local static is initialized on the first call alone, even with concurrent callers.
    static const bool installed = [] {
        QAccessible::installFactory(TabBarFactory);
        return true;
    }();
    (void)installed;
}
