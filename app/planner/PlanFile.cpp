/*
 * Turns a plan into JSON and back, and wraps both in file access with messages for the user.
 * Reading checks from the outside in: the kind of file and its size, the JSON, the format name,
 * the version, the mode and then each task. The first failure ends it with a reason, which
 * ReadPlanFile sets into its message. The plan is built in a local variable and copied to the
 * caller only after the last check.
 */
#include "planner/PlanFile.h"

#include "files/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {
const QString kFormat = QStringLiteral("tremora-plan");
constexpr int kVersion = 1;
// Plans hold a few hundred tasks at most; anything far bigger is not one of ours.
constexpr qint64 kMaxPlanBytes = 4 * 1024 * 1024;

// Reasons start in lower case and have no full stop, because ReadPlanFile puts them in the middle
// of a sentence.
QString Damaged(const QString& what) {
    return QStringLiteral("the plan is damaged (%1)").arg(what);
}

// The number is counted from 1 and serves only the messages. The task is filled in after all three
// fields have passed, so a failure leaves it as it was.
bool TaskFromJson(const QJsonValue& v, int number, PlanTask& task, QString& reason) {
    const QString which = QStringLiteral("task %1").arg(number);
    if (!v.isObject()) {
        reason = Damaged(which + QStringLiteral(" is not a task"));
        return false;
    }
    const QJsonObject o = v.toObject();
    const QJsonValue name = o.value(QLatin1String("name"));
    const QJsonValue magnitude = o.value(QLatin1String("magnitude"));
    const QJsonValue time = o.value(QLatin1String("time"));
    if (!name.isString()) {
        reason = Damaged(which + QStringLiteral(" has no name"));
        return false;
    }
    // The magnitude must be a JSON number: 4.2 passes, "4.2" in quotes does not. The limits are
    // those ParseMagnitude sets for typed text.
    if (!magnitude.isDouble() || !UsableMagnitude(magnitude.toDouble()) || !(magnitude.toDouble() > 0)) {
        reason =
            Damaged(which + QStringLiteral(" has no positive magnitude up to %1").arg(kMaxUsableMagnitude));
        return false;
    }
    // The time is text and goes through the parser used for typed times: "08:30" gives 510, a bare
    // number 510 is refused.
    const std::optional<int> minutes = time.isString() ? ParsePlannedTime(time.toString()) : std::nullopt;
    if (!minutes) {
        reason = Damaged(which + QStringLiteral(" has no time from 0:00 to 24:00"));
        return false;
    }
    task.name = name.toString();
    task.magnitude = magnitude.toDouble();
    task.minutes = *minutes;
    return true;
}
} // namespace

// A task's own uncertainty is not written, so after reopening the task counts with the criteria's
// default. The time is written in a form that ParsePlannedTime reads back, so a change to either
// must keep the two in step.
QByteArray PlanToJson(const ExposurePlan& plan) {
    QJsonArray tasks;
    for (const PlanTask& t : plan.tasks)
        tasks.append(QJsonObject{{QStringLiteral("name"), t.name},
                                 {QStringLiteral("magnitude"), t.magnitude},
                                 {QStringLiteral("time"), PlannedTimeText(t.minutes)}});
    const QJsonObject root{{QStringLiteral("format"), kFormat},
                           {QStringLiteral("version"), kVersion},
                           {QStringLiteral("mode"), ModeCode(plan.mode)},
                           {QStringLiteral("tasks"), tasks}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool PlanFromJson(const QByteArray& bytes, ExposurePlan& plan, QString& reason) {
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    // Valid JSON whose top level is a list is refused here as well.
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        // A file that names our format but does not parse is one of ours, damaged.
        reason = bytes.contains("\"" + kFormat.toLatin1() + "\"")
                     ? Damaged(QStringLiteral("not readable as JSON"))
                     : QStringLiteral("it is not a Tremora plan");
        return false;
    }
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != kFormat) {
        reason = QStringLiteral("it is not a Tremora plan");
        return false;
    }
    const QJsonValue version = root.value(QLatin1String("version"));
    // Only whole numbers from 1 up count as a version: 0, 1.5 and "1" in quotes are reported as
    // damage.
    if (!version.isDouble() || version.toDouble() < 1 ||
        version.toDouble() != std::floor(version.toDouble())) {
        reason = Damaged(QStringLiteral("no version"));
        return false;
    }
    // Tested before the mode and the tasks, so that a plan with a later version is reported as
    // newer and not as damaged, even if those parts are laid out differently.
    if (version.toDouble() > kVersion) {
        reason = QStringLiteral("the plan was saved by a newer version of Tremora");
        return false;
    }
    ExposurePlan read;
    read.mode = ModeFromCode(root.value(QLatin1String("mode")).toString());
    if (read.mode == 0) {
        reason = Damaged(QStringLiteral("no mode HAV or WBV"));
        return false;
    }
    const QJsonValue tasks = root.value(QLatin1String("tasks"));
    if (!tasks.isArray()) {
        reason = Damaged(QStringLiteral("no list of tasks"));
        return false;
    }
    const QJsonArray list = tasks.toArray();
    read.tasks.reserve(list.size());
    // One bad task refuses the whole plan. An empty list is accepted and gives a plan without
    // tasks.
    for (int i = 0; i < list.size(); ++i) {
        PlanTask task;
        if (!TaskFromJson(list.at(i), i + 1, task, reason))
            return false;
        read.tasks.append(task);
    }
    // The one place that changes the caller's plan; any new check belongs above it.
    plan = read;
    return true;
}

bool ReadPlanFile(const QString& path, ExposurePlan& plan, QString& message) {
    const QString shown = QDir::toNativeSeparators(path);
    // A FIFO or a device would hold the read for ever, or without end.
    const QFileInfo info(path);
    // A missing file passes this test and fails at open(), which supplies the system's own error
    // text.
    if (info.exists() && !info.isFile()) {
        message = QStringLiteral("Cannot open %1: it is not a regular file.").arg(shown);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        message = QStringLiteral("Cannot open %1: %2.").arg(shown, file.errorString());
        return false;
    }
    if (file.size() > kMaxPlanBytes) {
        message = QStringLiteral("Cannot open %1: it is not a Tremora plan.").arg(shown);
        return false;
    }
    // Asks for one byte more than the limit, so a file that grew after the size check still shows
    // up as too big, without being read to its end.
    const QByteArray bytes = file.read(kMaxPlanBytes + 1);
    QString reason;
    // Too many bytes skip the parsing and leave the reason empty, which is why the message below
    // has a text of its own for that case.
    if (bytes.size() > kMaxPlanBytes || !PlanFromJson(bytes, plan, reason)) {
        message = QStringLiteral("Cannot open %1: %2.")
                      .arg(shown, reason.isEmpty() ? QStringLiteral("it is not a Tremora plan") : reason);
        return false;
    }
    return true;
}

// The message is set only on failure; after a successful save it keeps what it held.
bool WritePlanFile(const QString& path, const ExposurePlan& plan, QString& message) {
    QString error;
    if (SaveFileSafely(path, PlanToJson(plan), error))
        return true;
    message =
        QStringLiteral("The plan could not be saved to %1: %2.").arg(QDir::toNativeSeparators(path), error);
    return false;
}
