// The shipped criteria profiles, the user's own beside them, and malformed files: reported
// by name and line, left out, the others still listed.
#include "core/Preferences.h"
#include "profiles/ProfileCatalogue.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The file is flushed and closed when f goes out of scope, so LoadProfiles can read it straight
// after the call. A failed QVERIFY here leaves just this helper, though Qt Test still marks the
// running test as failed.
void Write(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A full user profile. The protected line above the first section holds for both modes until a
// section gives its own, as [wbv] does with 0.8. The two source lines add up to a list instead of
// counting as a repeated key, and "limit = settings" takes the number from the Criteria passed in.
const char* const kOwn = "# our company's stricter rule\n"
                         "name = acme\n"
                         "title = ACME works rule\n"
                         "source = Works agreement 2026, clause 7\n"
                         "source = Directive 2002/44/EC, article 3\n"
                         "protected = action\n"
                         "[hav]\n"
                         "action = 2.0\n"
                         "limit = 4.0\n"
                         "[wbv]\n"
                         "method = vector\n"
                         "limit = settings\n"
                         "protected = 0.8\n";
} // namespace

// Most tests load a catalogue and turn a profile into a Criteria with ProfileCriteria, whose last
// three arguments are the mode, the axis (0 for x, 2 for z) and whether the protected limits
// apply. The numbers expected where a profile defers to the settings come from m_settings.
class TestCriteriaProfiles : public QObject {
    Q_OBJECT
    Criteria m_settings;

private slots:
    // Runs once before the tests. The preferences are reset first, so that m_settings holds the
    // defaults and not whatever the machine has stored.
    void initTestCase() {
        gPrefs.reset();
        m_settings = Criteria::FromPreferences(gPrefs);
    }

    void shippedInOrder() {
        const ProfileCatalogue c = LoadProfiles(QString());
        QVERIFY2(c.problems.isEmpty(), qPrintable(c.problems.join('\n')));
        // The order is part of the check, and it is not alphabetical. The extra parentheses keep
        // the commas of the list from splitting the macro's arguments.
        QCOMPARE(c.names(), (QStringList{"eu", "uk", "de", "at", "it"}));
        for (const CriteriaProfile& p : c.profiles) {
            QVERIFY(p.shipped);
            QVERIFY2(!p.sources.isEmpty() && !p.sources[0].isEmpty(), qPrintable(p.name));
        }
    }

    void shippedValues_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QList<double>>("values"); // HAV action, limit; WBV x action, x limit, z limit
        QTest::addColumn<bool>("vdv");
        QTest::addColumn<double>("havShort"); // 0: none
        QTest::addColumn<double>("wbvShort");
        QTest::newRow("eu") << "eu" << "dominant" << QList<double>{2.5, 5, 0.5, 1.15, 1.15} << true << 0.0 << 0.0;
        QTest::newRow("uk") << "uk" << "per-axis" << QList<double>{2.5, 5, 0.5, 1.15, 1.15} << false << 0.0 << 0.0;
        // The z limit of 0.8 differs from the 1.15 of the other axes, so this row fails if the
        // axis is ignored.
        QTest::newRow("de") << "de" << "per-axis" << QList<double>{2.5, 5, 0.5, 1.15, 0.8} << false << 0.0 << 0.0;
        QTest::newRow("at") << "at" << "vector" << QList<double>{2.5, 5, 0.5, 1.15, 1.15} << false << 0.0 << 0.0;
        QTest::newRow("it") << "it" << "dominant" << QList<double>{2.5, 5, 0.5, 1.0, 1.0} << false << 20.0 << 1.5;
    }
    // Runs once for each row above. Doubles go through QCOMPARE's fuzzy comparison, so the parsed
    // decimals need not match to the last bit.
    void shippedValues() {
        QFETCH(QString, name);
        QFETCH(QString, method);
        QFETCH(QList<double>, values);
        QFETCH(bool, vdv);
        QFETCH(double, havShort);
        QFETCH(double, wbvShort);
        const ProfileCatalogue c = LoadProfiles(QString());
        const CriteriaProfile* p = c.find(name);
        // Must come before the first use of p: a failed QVERIFY returns, so a missing profile is
        // reported and not dereferenced.
        QVERIFY(p);
        QCOMPARE(WbvMethodCode(p->wbvMethod), method);
        const Criteria hav = ProfileCriteria(*p, m_settings, ModeHAV, 0, false);
        const Criteria x = ProfileCriteria(*p, m_settings, ModeWBV, 0, false);
        const Criteria z = ProfileCriteria(*p, m_settings, ModeWBV, 2, false);
        QCOMPARE(hav.action[CritHav], values[0]);
        QCOMPARE(hav.limit[CritHav], values[1]);
        QCOMPARE(x.action[CritWbvRms], values[2]);
        QCOMPARE(x.limit[CritWbvRms], values[3]);
        QCOMPARE(z.limit[CritWbvRms], values[4]);
        QCOMPARE(p->vdvJudged, vdv);
        // The vibration dose values are compared just for a profile that judges them; in the rows
        // above that is eu alone.
        if (vdv) {
            QCOMPARE(x.action[CritWbvVdv], 9.1);
            QCOMPARE(x.limit[CritWbvVdv], 21.0);
        }
        // An absent short period becomes 0 here and so matches the 0.0 in the table. For "it" the
        // optional has to hold 20.0, and 1.5 on the next line.
        QCOMPARE(p->havShortPeriod.value_or(0), havShort);
        QCOMPARE(p->wbvShortPeriod.value_or(0), wbvShort);
    }

    // eu takes the settings' values: other settings, other values.
    void euFollowsTheSettings() {
        const ProfileCatalogue c = LoadProfiles(QString());
        // A copy, so the changed values do not reach the other tests through m_settings.
        Criteria other = m_settings;
        other.action[CritHav] = 2.0;
        other.limit[CritWbvRms] = 0.9;
        QCOMPARE(ProfileCriteria(*c.find("eu"), other, ModeHAV, 0, false).action[CritHav], 2.0);
        // Axis 1 takes the changed 0.9 as well, so the settings' limit is not tied to x.
        QCOMPARE(ProfileCriteria(*c.find("eu"), other, ModeWBV, 1, false).limit[CritWbvRms], 0.9);
        // The counterpart: uk carries its own 2.5 and must not pick up the 2.0 from the settings.
        QCOMPARE(ProfileCriteria(*c.find("uk"), other, ModeHAV, 0, false).action[CritHav], 2.5);
    }

    void userProfilesBesideTheShipped() {
        QTemporaryDir dir;
        Write(dir.filePath("acme.ini"), kOwn);
        // The decimal comma makes "2,5" no number. It stands on the fourth line of the text, which
        // is the line the message has to name.
        Write(dir.filePath("broken.ini"), "name = broken\nsource = x\n[hav]\naction = 2,5\n");
        Write(dir.filePath("clash.ini"), "name = uk\nsource = a copy\n");
        // Neither listed nor reported: the two problems counted below belong to broken.ini and
        // clash.ini, so a file with another extension is passed over in silence.
        Write(dir.filePath("notes.txt"), "not a profile");
        const ProfileCatalogue c = LoadProfiles(dir.path());
        // The user's profile follows the shipped five, and neither faulty file keeps acme from
        // being listed.
        QCOMPARE(c.names(), (QStringList{"eu", "uk", "de", "at", "it", "acme"}));
        QCOMPARE(c.problems.size(), 2);
        QVERIFY2(c.problems[0].contains(dir.filePath("broken.ini")) && c.problems[0].contains("line 4") &&
                     c.problems[0].contains("\"2,5\"") && c.problems[0].endsWith("the profile is ignored."),
                 qPrintable(c.problems[0]));
        QVERIFY2(c.problems[1].contains(dir.filePath("clash.ini")) && c.problems[1].contains("\"uk\" is taken"),
                 qPrintable(c.problems[1]));
        // The shipped uk is the one kept.
        QCOMPARE(c.find("uk")->wbvMethod, WbvMethod::PerAxis);

        // The reference points into c, which therefore has to stay alive for the rest of the test.
        const CriteriaProfile& acme = *c.find("acme");
        QVERIFY(!acme.shipped);
        QCOMPARE(acme.title, QStringLiteral("ACME works rule"));
        QCOMPARE(acme.sources.size(), 2);
        QCOMPARE(acme.wbvMethod, WbvMethod::Vector);
        // protected = action for hand-arm (from the top), 0.8 m/s² for whole-body.
        QCOMPARE(ProfileCriteria(acme, m_settings, ModeHAV, 0, true).limit[CritHav], 2.0);
        // The same call without protection gives the profile's own limit of 4.0; with it, the
        // action value of 2.0 takes the limit's place.
        QCOMPARE(ProfileCriteria(acme, m_settings, ModeHAV, 0, false).limit[CritHav], 4.0);
        QCOMPARE(ProfileCriteria(acme, m_settings, ModeWBV, 2, true).limit[CritWbvRms], 0.8);
        // "limit = settings" resolves to the default 1.15 of m_settings, while the protected 0.8
        // above stays a fixed number.
        QCOMPARE(ProfileCriteria(acme, m_settings, ModeWBV, 2, false).limit[CritWbvRms], 1.15);
        QCOMPARE(ProfileCriteria(acme, m_settings, ModeWBV, 2, false).action[CritWbvRms], 0.5);
    }

    void malformed_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("says");
        const QByteArray head = "name = p\nsource = s\n";
        QTest::newRow("unknown key") << head + "[wbv]\nz.limt = 0.8\n" << "line 4: unknown key z.limt";
        QTest::newRow("unknown section") << head + "[hand]\n" << "line 3: unknown section [hand]";
        QTest::newRow("bad method") << head + "[wbv]\nmethod = rms\n" << "method must be dominant";
        QTest::newRow("negative") << head + "[hav]\nlimit = -5\n" << "limit must be a number above 0";
        QTest::newRow("twice") << head + "[hav]\nlimit = 5\nlimit = 6\n" << "line 5: limit given twice";
        QTest::newRow("no name") << QByteArray("source = s\n") << "it has no name";
        QTest::newRow("bad name") << QByteArray("name = U K\nsource = s\n") << "line 1: name must be";
        QTest::newRow("no source") << QByteArray("name = p\n") << "names no source";
        // Each number is valid alone; the fault shows when 6 is compared with 5.
        QTest::newRow("action above limit") << head + "[hav]\naction = 6\nlimit = 5\n" << "action value is above";
        QTest::newRow("vdv values, not judged") << head + "[wbv]\nvdv.limit = 21\n" << "vdv = yes is not";
        // Above the sections a number would have to serve hand-arm and whole-body alike, so just
        // the word action is accepted there. Inside [wbv] a number is fine, as kOwn shows.
        QTest::newRow("number for both modes") << head + "protected = 2\n" << "line 3: protected must be action";
        QTest::newRow("no equals") << head + "limit 5\n" << "line 3: expected key = value";
    }
    void malformed() {
        QFETCH(QByteArray, text);
        QFETCH(QString, says);
        CriteriaProfile p;
        QString error;
        QVERIFY(!ParseCriteriaProfile(QString::fromUtf8(text), "p.ini", p, error));
        // The message has to open with the name passed to the parser, so the user can tell which
        // file is meant.
        QVERIFY2(error.startsWith("Profile file \"p.ini\"") && error.contains(says), qPrintable(error));
    }

    // The README's complete example is a profile, and means what its comments say.
    void readmeExample() {
        // TREMORA_README has to be defined by the build as a string literal, since QStringLiteral
        // takes nothing else.
        QFile readme(QStringLiteral(TREMORA_README));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll());
        const qsizetype start = text.indexOf("```ini\n");
        QVERIFY(start >= 0);
        // The search starts 7 characters on, the length of the opening fence with its line break;
        // otherwise it would find the opening fence again. The same 7 is taken off the length
        // passed to mid. Just the first ini block is read.
        const qsizetype end = text.indexOf("```", start + 7);
        CriteriaProfile p;
        QString error;
        QVERIFY2(ParseCriteriaProfile(text.mid(start + 7, end - start - 7), "README.md", p, error), qPrintable(error));
        QCOMPARE(p.name, QStringLiteral("works"));
        QCOMPARE(p.title, QStringLiteral("Works rule 2026"));
        QCOMPARE(p.sources.size(), 2);
        QCOMPARE(p.wbvMethod, WbvMethod::PerAxis);
        QVERIFY(p.vdvJudged);
        QCOMPARE(p.havShortPeriod.value_or(0), 20.0);
        QCOMPARE(ProfileCriteria(p, m_settings, ModeHAV, 0, true).limit[CritHav], 2.0);
        QCOMPARE(ProfileCriteria(p, m_settings, ModeWBV, 2, false).limit[CritWbvRms], 0.8);
        QCOMPARE(ProfileCriteria(p, m_settings, ModeWBV, 0, false).limit[CritWbvRms], 1.15);
        // With protection the limit drops from 1.15 to 0.5, and the dose limit on the next line to
        // 9.1.
        QCOMPARE(ProfileCriteria(p, m_settings, ModeWBV, 0, true).limit[CritWbvRms], 0.5);
        QCOMPARE(ProfileCriteria(p, m_settings, ModeWBV, 0, true).limit[CritWbvVdv], 9.1);
    }

    void namedList() {
        const ProfileCatalogue c = LoadProfiles(QString());
        QList<CriteriaProfile> out;
        QString error;
        QVERIFY(ProfilesNamed(c, "uk,de,uk", out, error));
        // The repeated uk is dropped and the first mention sets the place, so the result is uk,
        // de.
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[1].name, QStringLiteral("de"));
        QVERIFY(!ProfilesNamed(c, "uk,fr", out, error));
        QVERIFY2(error.contains("unknown profile \"fr\""), qPrintable(error));
        // The trailing comma leaves an empty name, which fails the whole list and is not skipped.
        QVERIFY(!ProfilesNamed(c, "uk,", out, error));
    }
};

// No window is opened, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestCriteriaProfiles)
#include "tst_criteria_profiles.moc"
