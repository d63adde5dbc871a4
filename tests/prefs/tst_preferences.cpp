// The preference store: defaults, round trips through the INI file, the version reset,
// field-list loading order, criteria ×100, unreadable numbers, window geometry.
#include "core/FieldCatalogue.h"
#include "core/Preferences.h"
#include "core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {
// The running program's version. Passing it as the stored version too means "same version";
// passing another one, such as "99", triggers the reset.
const QString kVer = QStringLiteral("100");

// Builds a list from the given ids; the value-initialised remainder stays 0, which marks an unused
// slot. The count is not checked here, so callers must not pass more ids than the list has slots.
FieldIdList List(std::initializer_list<int> ids) {
    FieldIdList l{};
    size_t i = 0;
    for (int id : ids)
        l[i++] = int16_t(id);
    return l;
}
} // namespace

// The tests share the global gPrefs: they fill it or a store, run a load or a save, then compare
// gPrefs or the stored text. MemorySettingsStore stands in where only values matter,
// IniSettingsStore where the file's own text or state is part of the test.
class TestPreferences : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // A file of its own per test row: settings files are cached by name within a process,
    // and one rewritten with the same size in the same second would read as the old one.
    int run_ = 0;
    // Depends on run_, so calls within one test row give the same path and the next row gets a new
    // one.
    QString iniPath() const { return dir.filePath(QStringLiteral("Tremora-%1.ini").arg(run_)); }
    // The file is closed when f goes out of scope, so a store opened after this call finds the
    // full text. A failed QVERIFY returns only from this helper; the calling test is marked as
    // failed but runs on.
    void writeIni(const QByteArray& text) {
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    // Runs before each test function and each data row. The locale is set again because
    // decimalSeparatorOfTheUser() leaves German as the default, and gPrefs is global, so values
    // from the previous row would otherwise leak into the next.
    void init() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        gPrefs.reset();
        ++run_;
    }

    void firstRunUsesDefaults() {
        // Values other than the defaults go in first, so the checks pass only if loading from an
        // empty store really puts the defaults back.
        gPrefs.gDefaultGroupBy = "Date";
        gPrefs.gActionValue[0] = 9;
        MemorySettingsStore empty;
        LoadPreferences(empty, QString(), kVer);
        QCOMPARE(gPrefs.gDefaultGroupBy, QString("Tool"));
        QCOMPARE(gPrefs.gDisplayUnits, QString("Metric"));
        QCOMPARE(gPrefs.gDbReference, QString("e*10 -5"));
        QCOMPARE(gPrefs.gActionValue[0], 2.5);
        QCOMPARE(gPrefs.gLimitValue[0], 5.0);
        QCOMPARE(gPrefs.gLimitValue[1], 1.15);
        QCOMPARE(gPrefs.gActionValue[4], 9.1);
        QCOMPARE(gPrefs.gLimitValue[2], 21.0);
        QCOMPARE(gPrefs.gSerialPort, int16_t(1));
        QCOMPARE(gPrefs.gLineWidth, int16_t(1));
        QCOMPARE(gPrefs.gDefaultIntegration, QString("2"));
        QVERIFY(gPrefs.gDataPath.endsWith('/'));
        QCOMPARE(gPrefs.gFieldIds[SetHARM][OutputScreen], DefaultFieldList(SetHARM));
    }

    void roundTripThroughIniFile() {
        gPrefs.gDefaultGroupBy = "Employee";
        gPrefs.gDisplayUnits = "Imperial";
        gPrefs.gDbReference = "e*10 -6";
        gPrefs.gCompany = "Acme, Ltd";
        gPrefs.gLogoFile = "/tmp/logo.png";
        gPrefs.gDataPath = "/data/";
        gPrefs.gImagePath = "\\Images";
        gPrefs.gSerialPort = 4;
        gPrefs.gUse3D = true;
        gPrefs.gLineWidth = 3;
        // Each action value stays below its limit value (2.55 < 5.1, 0.45 < 1.2 and so on), since
        // a pair out of order would load as defaults. 2.55 has no exact binary form: times 100 it
        // falls just under 255, so the stored text must be rounded, not truncated.
        gPrefs.gActionValue = {2.55, 0.45, 9.2, 0.6, 8.5};
        gPrefs.gLimitValue = {5.1, 1.2, 20.5, 1.1, 19.75};
        gPrefs.gWbvExpPoints = 1;
        // Positive ids stand before the negative one because loading puts them in that order;
        // List({-2, 3, 1}) would not come back equal.
        gPrefs.gFieldIds[SetVDV][OutputPrint] = List({3, 1, -2});
        const Preferences saved = gPrefs;
        {
            // The writing store is destroyed at the end of this block, before a second one opens
            // the same file.
            IniSettingsStore store(iniPath());
            SavePreferences(store);
        }
        // Without the reset the comparisons would hold even if nothing were read.
        gPrefs.reset();
        IniSettingsStore store(iniPath());
        LoadPreferences(store, kVer, kVer);
        QCOMPARE(gPrefs.gDefaultGroupBy, saved.gDefaultGroupBy);
        QCOMPARE(gPrefs.gDisplayUnits, saved.gDisplayUnits);
        QCOMPARE(gPrefs.gDbReference, saved.gDbReference);
        QCOMPARE(gPrefs.gCompany, saved.gCompany);
        QCOMPARE(gPrefs.gLogoFile, saved.gLogoFile);
        QCOMPARE(gPrefs.gDataPath, saved.gDataPath);
        QCOMPARE(gPrefs.gImagePath, saved.gImagePath);
        QCOMPARE(gPrefs.gSerialPort, saved.gSerialPort);
        QCOMPARE(gPrefs.gUse3D, true);
        QCOMPARE(gPrefs.gLineWidth, int16_t(3));
        QCOMPARE(gPrefs.gActionValue, saved.gActionValue);
        QCOMPARE(gPrefs.gLimitValue, saved.gLimitValue);
        QCOMPARE(gPrefs.gWbvExpPoints, int16_t(1));
        QCOMPARE(gPrefs.gFieldIds, saved.gFieldIds);
        // Values are stored under their own names, criteria ×100.
        QCOMPARE(store.value("Preferences", "MaxDuration"), std::optional<QString>("255"));
        // Limit value 4 is 19.75, stored as 1975.
        QCOMPARE(store.value("Preferences", "Custom_VDV_LimitValue"), std::optional<QString>("1975"));
        QCOMPARE(store.value("Preferences", "Use3D"), std::optional<QString>("True"));
        QCOMPARE(store.value("Preferences\\Fields", "VDV_Print"), std::optional<QString>("3,1,-2"));
        QCOMPARE(store.value("Preferences\\Fields", "WBV_ExpPoints"), std::optional<QString>("1"));
    }

    // A stored version of "99" against "100" drops the grouping, the field lists and the vector
    // sum flag, but keeps the company name. Saving then replaces the old lists, so the next load
    // with equal versions reads the defaults from the store instead of "1,2".
    void newVersionIgnoresStoredListsOnce() {
        MemorySettingsStore store;
        store.setValue("Preferences", "GroupBy", "Date");
        store.setValue("Preferences", "Company", "Kept");
        store.setValue("Preferences\\Fields", "HARM_Screen", "1,2");
        store.setValue("Preferences\\Fields", "WBV_ExpPoints", "1");
        LoadPreferences(store, "99", kVer);
        QCOMPARE(gPrefs.gDefaultGroupBy, QString("Tool"));
        QCOMPARE(gPrefs.gCompany, QString("Kept"));
        QCOMPARE(gPrefs.gWbvExpPoints, int16_t(0));
        QCOMPARE(gPrefs.gFieldIds[SetHARM][OutputScreen], DefaultFieldList(SetHARM));
        SavePreferences(store); // the defaults are written at exit
        // The first ten characters are enough to tell the default list from the old "1,2".
        QCOMPARE(store.text("Preferences\\Fields", "HARM_Screen").left(10), QString("1,2,3,4,5,"));
        LoadPreferences(store, kVer, kVer);
        QCOMPARE(gPrefs.gFieldIds[SetHARM][OutputScreen], DefaultFieldList(SetHARM));
    }

    // Positive ids come first in their stored order, then the negative ones in theirs: ",5,-3,7"
    // loads as 5, 7, -3. Zeros and entries that are not whole numbers are skipped, so "2.5" does
    // not turn into 2.
    void fieldListLoadingOrder_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("leading comma") << QByteArray(",5,-3,7") << "5,7,-3";
        QTest::newRow("quoted") << QByteArray("\"-1,2,0,-4,3\"") << "2,3,-1,-4";
        QTest::newRow("junk entries skipped") << QByteArray("1,x,,2.5,-6") << "1,-6";
    }
    void fieldListLoadingOrder() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, loaded);
        // The escaped backslash puts one backslash into the file. A key Fields\WBV_Clipboard under
        // [Preferences] is the entry that the stores address as section Preferences\Fields, key
        // WBV_Clipboard.
        writeIni("[Preferences]\nFields\\WBV_Clipboard=" + stored + "\n");
        IniSettingsStore store(iniPath());
        LoadPreferences(store, QString(), QString());
        QStringList got;
        // Collects only the used slots, so got.size() is also the index of the first slot that
        // must be 0.
        for (int16_t id : gPrefs.gFieldIds[SetWBV][OutputClipboard])
            if (id != 0)
                got << QString::number(id);
        QCOMPARE(got.join(','), loaded);
        // The rest of the slots are cleared.
        QCOMPARE(gPrefs.gFieldIds[SetWBV][OutputClipboard][size_t(got.size())], int16_t(0));
        // A list stored for the clipboard leaves the screen list of the same set at its default.
        QCOMPARE(gPrefs.gFieldIds[SetWBV][OutputScreen], DefaultFieldList(SetWBV));
    }

    // Each bad entry falls back by itself: LineWidth=2 and WBV_RMS_ActionValue=60, which loads as
    // 0.6, still count although their neighbours are junk.
    void unreadableNumbersCountAsMissing() {
        writeIni("[Preferences]\nMaxDuration=abc\nHAV_LimitValue=\nUsePort=x\nLineWidth=2\nUseMeter=70000\n"
                 "Default_Integration_Type=abc\nUse3D=maybe\nWBV_RMS_ActionValue=60\n");
        IniSettingsStore store(iniPath());
        LoadPreferences(store, QString(), QString());
        QCOMPARE(gPrefs.gActionValue[0], 2.5);
        QCOMPARE(gPrefs.gLimitValue[0], 5.0);
        QCOMPARE(gPrefs.gSerialPort, int16_t(1));
        QCOMPARE(gPrefs.gLineWidth, int16_t(2));
        QCOMPARE(gPrefs.gDefaultIntegration, QString("2"));
        QCOMPARE(gPrefs.gUse3D, false);
        QCOMPARE(gPrefs.gActionValue[1], 0.6);
        // UseMeter is read here, not by LoadPreferences. 70000 does not fit the int16_t field,
        // whose maximum is 32767; cutting it down to 16 bits would give 4464 instead of the
        // default 3.
        ReadMainWindowSettings(store);
        QCOMPARE(gPrefs.gUseMeter, int16_t(3)); // beyond an Integer
    }

    // Values outside any sensible range read as missing: criteria positive, finite, below
    // 1000 and each action value below its limit value; line width 1..10; 0 or 1 flags.
    void outOfRangeValuesAreDefaults_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("what");
        QTest::addColumn<double>("expected");
        QTest::newRow("negative action") << QByteArray("MaxDuration=-500") << "action0" << 2.5;
        QTest::newRow("zero limit") << QByteArray("HAV_LimitValue=0") << "limit0" << 5.0;
        // Divided by 100 this is still finite, so it is the ceiling that rejects it, not a test
        // for infinity.
        QTest::newRow("huge") << QByteArray("WBV_RMS_ActionValue=1e308") << "action1" << 0.5;
        // 100000 stands for 1000.0, and the ceiling itself is already out of range; 99900 in the
        // next row gives 999.0 and is kept.
        QTest::newRow("at the ceiling") << QByteArray("Custom_VDV_LimitValue=100000") << "limit4" << 21.0;
        QTest::newRow("below the ceiling") << QByteArray("Custom_VDV_LimitValue=99900") << "limit4" << 999.0;
        // 600 stands for 6.0, above the default limit of 5.0. The pair is judged together, and
        // both halves return to their defaults; the next row checks the action half.
        QTest::newRow("action above limit: both") << QByteArray("MaxDuration=600") << "limit0" << 5.0;
        QTest::newRow("action above limit") << QByteArray("MaxDuration=600") << "action0" << 2.5;
        // 2100 stands for 21.0, the same as the default limit, so equal values are rejected too.
        QTest::newRow("equal pair") << QByteArray("WBV_VDV_ActionValue=2100") << "action2" << 9.1;
        // Both halves are stored: 3.0 is below 4.0, so the pair is kept as it is.
        QTest::newRow("ordered pair kept")
            << QByteArray("MaxDuration=300\nHAV_LimitValue=400") << "limit0" << 4.0;
        QTest::newRow("line width 0") << QByteArray("LineWidth=0") << "line" << 1.0;
        QTest::newRow("line width 11") << QByteArray("LineWidth=11") << "line" << 1.0;
        QTest::newRow("line width 10") << QByteArray("LineWidth=10") << "line" << 10.0;
        QTest::newRow("vector sum flag 7") << QByteArray("Fields\\WBV_ExpPoints=7") << "vs" << 0.0;
        QTest::newRow("group by nonsense") << QByteArray("GroupBy=Nonsense") << "groupByTool" << 1.0;
        QTest::newRow("group by employee") << QByteArray("GroupBy=Employee") << "groupByEmployee" << 1.0;
    }
    void outOfRangeValuesAreDefaults() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, what);
        QFETCH(double, expected);
        writeIni("[Preferences]\n" + stored + "\n");
        IniSettingsStore store(iniPath());
        LoadPreferences(store, QString(), QString());
        // Turns the name in the "what" column into the loaded value, with true and false as 1.0
        // and 0.0. A name missing from this table reads as 0.0, so a new row with a new name needs
        // an entry here.
        const QHash<QString, double> got = {
            {"action0", gPrefs.gActionValue[0]}, {"limit0", gPrefs.gLimitValue[0]},
            {"action1", gPrefs.gActionValue[1]}, {"action2", gPrefs.gActionValue[2]},
            {"limit4", gPrefs.gLimitValue[4]},   {"line", gPrefs.gLineWidth},
            {"vs", gPrefs.gWbvExpPoints},
            {"groupByTool", gPrefs.gDefaultGroupBy == QLatin1String("Tool")},
            {"groupByEmployee", gPrefs.gDefaultGroupBy == QLatin1String("Employee")}};
        QCOMPARE(got.value(what), expected);
        // Nothing out of range is written back either.
        MemorySettingsStore out;
        SavePreferences(out);
        for (const QString& v : out.values)
            QVERIFY2(!v.contains("inf") && !v.contains("nan"), qPrintable(v));
    }

    // A list whose entries are all unreadable (or name no field of its set) keeps the default.
    void unreadableFieldListsFallBack_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("loaded"); // empty: the default list
        QTest::newRow("all junk") << QByteArray("x,,abc") << "";
        QTest::newRow("zeros") << QByteArray("0,0") << "";
        QTest::newRow("outside the catalogue") << QByteArray("999,-32000") << "";
        // One usable entry is enough to replace the default: 999 and x are dropped, while 5 and -3
        // stay.
        QTest::newRow("some readable") << QByteArray("5,999,x,-3") << "5,-3";
    }
    void unreadableFieldListsFallBack() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, loaded);
        writeIni("[Preferences]\nFields\\HARM_Print=" + stored + "\n");
        IniSettingsStore store(iniPath());
        LoadPreferences(store, QString(), QString());
        const FieldIdList& list = gPrefs.gFieldIds[SetHARM][OutputPrint];
        // The default list is compared whole, including its unused slots; the other rows compare
        // only the ids that are not 0.
        if (loaded.isEmpty()) {
            QCOMPARE(list, DefaultFieldList(SetHARM));
            return;
        }
        QStringList got;
        for (int16_t id : list)
            if (id != 0)
                got << QString::number(id);
        QCOMPARE(got.join(','), loaded);
    }

    // Window positions far off the screen, and sizes that are not positive, are missing.
    void geometryOutOfRange_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("screenWidth");
        QTest::addColumn<double>("expected");
        QTest::newRow("left 1e308") << "MainLeft"
                                    << "1e308" << 0.0 << 1000.0;
        QTest::newRow("left -40000") << "MainLeft"
                                     << "-40000" << 0.0 << 1000.0;
        // Still accepted, while -40000 in the row above is not: the bound for a position lies
        // between the two.
        QTest::newRow("left -32000") << "MainLeft"
                                     << "-32000" << 0.0 << -32000.0;
        QTest::newRow("width 0") << "MainWidth"
                                 << "0" << 0.0 << 6000.0;
        QTest::newRow("width -5") << "MainWidth"
                                  << "-5" << 0.0 << 6000.0;
        QTest::newRow("wide screen keeps a wide window") << "MainWidth"
                                                         << "57600" << 57600.0 << 57600.0;
        // A width may exceed the screen by some slack, but 91000 on a 57600 wide screen is past it
        // and gives the default 6000. The row before shows that a window as wide as the screen is
        // kept.
        QTest::newRow("wider than screen and slack") << "MainWidth"
                                                     << "91000" << 57600.0 << 6000.0;
        QTest::newRow("splitter 1e300") << "SplitterPosition"
                                        << "1e300" << 0.0 << 2500.0;
    }
    void geometryOutOfRange() {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(double, screenWidth);
        QFETCH(double, expected);
        MemorySettingsStore store;
        store.setValue("Settings", name, stored);
        // Only the width varies between rows; the height passed is half of it, so a width of 0
        // also means a screen size of 0 by 0.
        const WindowGeometry g = ReadWindowGeometry(store, QSizeF(screenWidth, screenWidth / 2));
        const QHash<QString, double> got = {
            {"MainLeft", g.left}, {"MainWidth", g.width}, {"SplitterPosition", g.splitter}};
        QCOMPARE(got.value(name), expected);
        // A rejected splitter position must also count as not stored, so a caller can tell the
        // default 2500 from a saved value.
        if (name == "SplitterPosition")
            QVERIFY(!g.splitterStored);
    }

    // A settings file that exists but cannot be read: said once, defaults used, never written.
    void unreadableFile() {
        QVERIFY(QDir().mkpath(iniPath())); // a folder where the file should be
        {
            IniSettingsStore store(iniPath());
            QVERIFY(store.loadProblem().contains(QDir::toNativeSeparators(iniPath())));
            LoadPreferences(store, QString(), QString());
            QCOMPARE(gPrefs.gActionValue[0], 2.5);
            SavePreferences(store);
        }
        QVERIFY(QFileInfo(iniPath()).isDir());
        // rmdir removes only an empty folder, so this also shows that saving put nothing inside
        // it. It frees the path for the file written next.
        QVERIFY(QDir().rmdir(iniPath()));

        // Root can read the file whatever its permissions are, so the second half would test
        // nothing.
        if (::geteuid() == 0)
            QSKIP("permissions do not stop root from reading the file");
        writeIni("[Preferences]\nMaxDuration=300\n");
        // The file can be written but not read. A save that looked only at write access would
        // replace settings it had failed to load.
        QFile::setPermissions(iniPath(), QFile::WriteOwner);
        {
            IniSettingsStore store(iniPath());
            QVERIFY(!store.loadProblem().isEmpty());
            LoadPreferences(store, QString(), QString());
            // The file holds 300, which would load as 3.0; the default 2.5 shows that nothing was
            // read from it.
            QCOMPARE(gPrefs.gActionValue[0], 2.5);
            SavePreferences(store);
        }
        // Read access has to return before the test can compare the content, which must be
        // unchanged to the byte.
        QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner);
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[Preferences]\nMaxDuration=300\n"));
    }

    void decimalSeparatorOfTheUser() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        MemorySettingsStore store;
        gPrefs.gLimitValue[3] = 1.155; // 115.5 stored
        SavePreferences(store);
        // 1.155 times 100 is 115.5, written with the comma of the German locale.
        QCOMPARE(store.text("Preferences", "Custom_RMS_LimitValue"), QString("115,5"));
        gPrefs.reset();
        LoadPreferences(store, QString(), QString());
        QCOMPARE(gPrefs.gLimitValue[3], 1.155);
        // A file written with "." still loads.
        store.setValue("Preferences", "Custom_RMS_LimitValue", "120.5");
        // In German the dot groups thousands. Dropping it as a separator would read 1205 and load
        // 12.05; the text has to count as 120.5 and give 1.205.
        LoadPreferences(store, QString(), QString());
        QCOMPARE(gPrefs.gLimitValue[3], 1.205);
    }

    void windowGeometry() {
        MemorySettingsStore store;
        const WindowGeometry def = ReadWindowGeometry(store);
        QCOMPARE(def.left, 1000.0);
        QCOMPARE(def.width, 6000.0);
        QCOMPARE(def.splitter, 2500.0);
        // The order is left, top, width, height, splitter, as the checks below show: top comes
        // back as 240 and height as 9000.
        WindowGeometry g{120, 240, 15000, 9000, 4000};
        WriteWindowGeometry(store, g, false);
        WindowGeometry back = ReadWindowGeometry(store);
        QCOMPARE(back.top, 240.0);
        QCOMPARE(back.height, 9000.0);
        QCOMPARE(back.splitter, 4000.0);
        WriteWindowGeometry(store, WindowGeometry{1, 2, 3, 4, 5}, true); // minimised: unchanged
        QCOMPARE(ReadWindowGeometry(store).left, 120.0);
        // Junk in one entry resets only that entry: left returns to 1000, while the splitter keeps
        // its stored 4000.
        store.setValue("Settings", "MainLeft", "junk");
        QCOMPARE(ReadWindowGeometry(store).left, 1000.0);
        QCOMPARE(ReadWindowGeometry(store).splitter, 4000.0);
    }

    void mainWindowSettings() {
        writeIni("[Settings]\nVersion=2115\n[Preferences]\nUseMeter=2\nToolbar=False\nSimulationMode=2\n"
                 "OndrixLogPath=/tmp/x.log\n");
        {
            IniSettingsStore store(iniPath());
            // Delivers its result in two places: the toolbar state and the stored version are
            // returned, while the meter, simulation, sleep and log path values go into gPrefs. The
            // sleep value is not in the file, so it takes its default of 25.
            const MainWindowSettings s = ReadMainWindowSettings(store);
            QCOMPARE(s.toolbar, false);
            QCOMPARE(s.storedVersion, QString("2115"));
            QCOMPARE(gPrefs.gUseMeter, int16_t(2));
            QCOMPARE(gPrefs.gSimulationMode, 2);
            QCOMPARE(gPrefs.gLinkbridgeSleep, 25);
            QCOMPARE(gPrefs.gOndrixLogPath, QString("/tmp/x.log"));
            gPrefs.gUseMeter = 3;
            // The second argument is the toolbar state, which turns the stored False into True.
            // The call also replaces version 2115 with the running program's version.
            WriteMainWindowSettings(store, true);
        }
        IniSettingsStore store(iniPath());
        QCOMPARE(store.text("Settings", "Version"), ProgramVersionText());
        QCOMPARE(store.text("Preferences", "UseMeter"), QString("3"));
        QCOMPARE(store.text("Preferences", "Toolbar"), QString("True"));
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
