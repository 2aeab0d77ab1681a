// The signal hub between the engine (alert manager, risk manager, scenario run) and the views that
// show alerts and KPIs. Emitters do not know their receivers; without windows (the console) the
// signals reach nobody. QtCore only.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class NotificationManager : public QObject {
    Q_OBJECT
public:
    // The process's hub, created on first use (no parent, object name "notificationManager").
    static NotificationManager* instance();
    ~NotificationManager() override;

signals:
    // Keep this order: receivers may address the signals by meta-object index.
    // The alerts were regenerated (only while the main window exists).
    void alertsGeneratedSignal();
    // The KPI values of the named scenario changed.
    void KPIResultChangedSignal(QString scenarioName);
    // A scenario's include-in-KPI mark changed.
    void ScenariosIncludeInKPIChangedSignal();
    // The include-penalty-costs switch changed.
    void ScenariosIncludeCostsChangedSignal();

private:
    NotificationManager();
};
