#include "Announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

QAccessibleInterface *NotificationFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TAnnouncer") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

TAnnouncer::TAnnouncer(QWidget *window) : QWidget(window)
{
    static const bool installed = [] {
        QAccessible::installFactory(NotificationFactory);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("Announcer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0); // nothing to see: the window looks as before
    hide();
}

void TAnnouncer::Say(const QString &text)
{
    if (text.isEmpty())
        return;
    // A reader speaks a notification when it is shown; hidden first, the same text comes again.
    hide();
    setAccessibleName(text);
    show();
    emit Spoken(text);
}

TAnnouncer *TAnnouncer::Of(QWidget *window)
{
    window = window->window();
    if (auto *announcer = window->findChild<TAnnouncer *>(QString(), Qt::FindDirectChildrenOnly))
        return announcer;
    return new TAnnouncer(window);
}

void Announce(QWidget *control, const QString &text) { TAnnouncer::Of(control)->Say(text); }
