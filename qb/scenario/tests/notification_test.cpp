// The notification hub: one instance until destroyed, its four signals in their fixed order, and
// emissions that reach the receivers connected at that time only.
#include <gtest/gtest.h>

#include <QtCore/QMetaMethod>
#include <QtCore/QStringList>

#include "scenario/notificationmanager.h"

namespace {

TEST(NotificationHub, OneInstanceUntilDestroyed) {
    NotificationManager* hub = NotificationManager::instance();
    EXPECT_EQ(hub, NotificationManager::instance());
    EXPECT_EQ(hub->objectName(), QStringLiteral("notificationManager"));
    EXPECT_EQ(hub->parent(), nullptr);
    int calls = 0;
    QObject::connect(hub, &NotificationManager::alertsGeneratedSignal, [&calls] { ++calls; });
    emit hub->alertsGeneratedSignal();
    EXPECT_EQ(calls, 1);
    delete hub;
    // A new hub carries none of the old connections.
    NotificationManager* again = NotificationManager::instance();
    emit again->alertsGeneratedSignal();
    EXPECT_EQ(calls, 1);
}

TEST(NotificationHub, SignalsInTheirFixedOrder) {
    const QMetaObject& meta = NotificationManager::staticMetaObject;
    QStringList signatures;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        if (meta.method(i).methodType() == QMetaMethod::Signal) signatures << QString::fromLatin1(meta.method(i).methodSignature());
    EXPECT_EQ(signatures, (QStringList{"alertsGeneratedSignal()", "KPIResultChangedSignal(QString)",
                                       "ScenariosIncludeInKPIChangedSignal()", "ScenariosIncludeCostsChangedSignal()"}));
    // Receivers connect by the normalised signature.
    EXPECT_GE(meta.indexOfSignal(QMetaObject::normalizedSignature("KPIResultChangedSignal(const QString&)")), 0);
}

}  // namespace
