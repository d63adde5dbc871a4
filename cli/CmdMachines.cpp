// tremora-cli machines [--archive URL|PATH]: every machine of the exposure archive with its
// last reading, zone, baseline, alarm and trip levels and earliest forecast (TSV).
// tremora-cli trend --machine NAME [zone class] [--baseline-from DATE]: a machine's readings
// with their zone and change flags, then its levels and both forecasts.
#include "CliArchive.h"
#include "CliCommand.h"
#include "CliSelection.h"
#include "CliTable.h"

#include "archive/Archive.h"
#include "export/FieldCells.h"
#include "export/TypedTable.h"
#include "machines/MachineStore.h"
#include "machines/MachineTables.h"

#include <cstdio>

namespace {
int MachinesUsage() {
    std::fprintf(stderr, "usage: tremora-cli machines [--archive URL|PATH] [--xlsx OUT] [--csv OUT]\n");
    return kExitUsage;
}

int TrendUsage() {
    std::fprintf(stderr,
                 "usage: tremora-cli trend --machine NAME [--archive URL|PATH] [--group 1|2 --mounting "
                 "rigid|flexible | --pump-category 1|2 --power below|above | --rpm BAND] "
                 "[--baseline-from YYYY-MM-DD]\n"
                 "  BAND: <500, 500-1000, 1000-2000, 2000-5000 or 5000-10000\n");
    return kExitUsage;
}

// The machines of the archive of --archive (or of the preferences); false after the message.
bool ReadCliMachines(const std::optional<QString>& archivePath, Archive& archive,
                     QVector<MachineSeries>& machines) {
    QString error;
    if (!OpenCliArchive(archivePath, archive))
        return false;
    if (ReadMachines(archive, machines, error))
        return true;
    CliFail(error);
    return false;
}

int CmdMachines(QStringList args) {
    std::optional<QString> archivePath;
    TableOutputs outputs;
    if (!TakeTableOutputs(args, outputs))
        return MachinesUsage();
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--archive") && i + 1 < args.size() && !archivePath)
            archivePath = args[++i];
        else
            return MachinesUsage();
    }
    Archive archive;
    QVector<MachineSeries> machines;
    if (!ReadCliMachines(archivePath, archive, machines))
        return kExitFailed;
    const QLocale locale = outputs.any() ? ExportLocale() : DisplayNumberLocale();
    return EmitTable(TypedTableOf(MachinesTable(MachineRows(machines), QDate::currentDate(), locale)),
                     outputs, {}, &archive);
}

// The zone class options, as given (empty texts for the ones not given).
struct ClassOptions {
    QString group, mounting, category, power, rpm;
    bool any() const {
        return !group.isEmpty() || !mounting.isEmpty() || !category.isEmpty() || !power.isEmpty() ||
               !rpm.isEmpty();
    }
};

// The cell the options name in the kind's table; false with a message when they do not fit it.
bool ClassFromOptions(const ClassOptions& o, int kind, const QString& machine, ZoneClass& out,
                      QString& error) {
    const auto pick = [](const QString& v, const QStringList& choices) { return int(choices.indexOf(v)); };
    const QStringList ones{QStringLiteral("1"), QStringLiteral("2")};
    if (!o.group.isEmpty()) {
        if (kind != AlarmMachine) {
            error = QStringLiteral("\"%1\" is judged as %2: --group and --mounting are for machines.")
                        .arg(machine, AlarmCaption(AlarmKind(kind)));
            return false;
        }
        out = {pick(o.group, ones) + 1,
               pick(o.mounting, {QStringLiteral("rigid"), QStringLiteral("flexible")}) + 2};
    } else if (!o.category.isEmpty()) {
        if (kind != AlarmPumpVelocity) {
            error =
                QStringLiteral("\"%1\" is judged as %2: --pump-category and --power are for pump velocity.")
                    .arg(machine, AlarmCaption(AlarmKind(kind)));
            return false;
        }
        out = {pick(o.category, ones) + 1,
               pick(o.power, {QStringLiteral("below"), QStringLiteral("above")}) + 2};
    } else {
        if (kind != AlarmBearingAcceleration) {
            error = QStringLiteral("\"%1\" is judged as %2: --rpm is for bearing acceleration.")
                        .arg(machine, AlarmCaption(AlarmKind(kind)));
            return false;
        }
        for (int r = 1; r <= AlarmStatusRows(kind); ++r)
            if (AlarmRowCaption(kind, r) == o.rpm)
                out = {r, 2};
    }
    return true;
}

bool ValidClassOptions(const ClassOptions& o) {
    const QStringList ones{QStringLiteral("1"), QStringLiteral("2")};
    const bool machine = !o.group.isEmpty() || !o.mounting.isEmpty();
    const bool pump = !o.category.isEmpty() || !o.power.isEmpty();
    const bool bearing = !o.rpm.isEmpty();
    if (int(machine) + int(pump) + int(bearing) > 1)
        return false;
    if (machine)
        return ones.contains(o.group) &&
               QStringList({QStringLiteral("rigid"), QStringLiteral("flexible")}).contains(o.mounting);
    if (pump)
        return ones.contains(o.category) &&
               QStringList({QStringLiteral("below"), QStringLiteral("above")}).contains(o.power);
    if (bearing) {
        for (int r = 1; r <= AlarmStatusRows(AlarmBearingAcceleration); ++r)
            if (AlarmRowCaption(AlarmBearingAcceleration, r) == o.rpm)
                return true;
        return false;
    }
    return true;
}

int CmdTrend(const QStringList& args) {
    std::optional<QString> archivePath;
    std::optional<QDate> from;
    QString machine;
    ClassOptions zone;
    CliOnce once;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--")) || i + 1 >= args.size() || !once.first(a))
            return TrendUsage();
        const QString v = args[++i];
        if (a == QLatin1String("--machine"))
            machine = v;
        else if (a == QLatin1String("--archive"))
            archivePath = v;
        else if (a == QLatin1String("--baseline-from")) {
            if (!ParseCliDate(v, "--baseline-from", from))
                return kExitUsage;
        } else if (a == QLatin1String("--group"))
            zone.group = v;
        else if (a == QLatin1String("--mounting"))
            zone.mounting = v;
        else if (a == QLatin1String("--pump-category"))
            zone.category = v;
        else if (a == QLatin1String("--power"))
            zone.power = v;
        else if (a == QLatin1String("--rpm"))
            zone.rpm = v;
        else
            return TrendUsage();
    }
    if (machine.isEmpty() || !ValidClassOptions(zone))
        return TrendUsage();

    Archive archive;
    QVector<MachineSeries> machines;
    MachineSeries series;
    QString error;
    if (!ReadCliMachines(archivePath, archive, machines))
        return kExitFailed;
    if (!FindMachine(machines, machine, series, error))
        return CliFail(error);
    std::optional<ZoneClass> chosen;
    if (zone.any()) {
        ZoneClass c;
        if (!ClassFromOptions(zone, series.kind, series.name, c, error))
            return CliFail(error);
        chosen = c;
    }
    const MachineTrend trend = ComputeMachineTrend(series, chosen, from);
    if (series.otherKind > 0)
        std::fprintf(stderr, "%d reading(s) of another kind than the latest left out\n", series.otherKind);
    WriteOut(TrendText(series, trend, QStringLiteral("\n")));
    return kExitOk;
}

CliRegistrar machinesReg({"machines",
                          "machines [--archive A]  the machines of the archive with their zone, levels and "
                          "earliest forecast (TSV)",
                          &CmdMachines});
CliRegistrar trendReg({"trend",
                       "trend --machine NAME [--group 1|2 --mounting rigid|flexible | --pump-category 1|2 "
                       "--power below|above | --rpm BAND] [--baseline-from DATE]  a machine's readings, "
                       "levels and forecasts (TSV)",
                       &CmdTrend});
} // namespace
