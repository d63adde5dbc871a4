// The preference store: defaults, round trips through the INI file, the version reset,
// field-list loading order, criteria ×100, unreadable numbers, window geometry.
#include "core/FieldCatalogue.h"
#include "core/Preferences.h"
#include "core/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kVer = QStringLiteral("100");

FieldIdList List(std::initializer_list<int> ids) {
    FieldIdList l{};
    size_t i = 0;
    for (int id : ids)
        l[i++] = int16_t(id);
    return l;
}
} // namespace

class TestPreferences : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString iniPath() const { return dir.filePath("Tremora.ini"); }
    void writeIni(const QByteArray& text) {
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    void init() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        gPrefs.reset();
        QFile::remove(iniPath());
    }

    void firstRunUsesDefaults() {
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
        gPrefs.gActionValue = {2.55, 0.45, 9.2, 0.6, 8.5};
        gPrefs.gLimitValue = {5.1, 1.2, 20.5, 1.1, 19.75};
        gPrefs.gWbvExpPoints = 1;
        gPrefs.gFieldIds[SetVDV][OutputPrint] = List({3, 1, -2});
        const Preferences saved = gPrefs;
        {
            IniSettingsStore store(iniPath());
            SavePreferences(store);
        }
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
        QCOMPARE(store.value("Preferences", "Custom_VDV_LimitValue"), std::optional<QString>("1975"));
        QCOMPARE(store.value("Preferences", "Use3D"), std::optional<QString>("True"));
        QCOMPARE(store.value("Preferences\\Fields", "VDV_Print"), std::optional<QString>("3,1,-2"));
        QCOMPARE(store.value("Preferences\\Fields", "WBV_ExpPoints"), std::optional<QString>("1"));
    }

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
        QCOMPARE(store.text("Preferences\\Fields", "HARM_Screen").left(10), QString("1,2,3,4,5,"));
        LoadPreferences(store, kVer, kVer);
        QCOMPARE(gPrefs.gFieldIds[SetHARM][OutputScreen], DefaultFieldList(SetHARM));
    }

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
        writeIni("[Preferences]\nFields\\WBV_Clipboard=" + stored + "\n");
        IniSettingsStore store(iniPath());
        LoadPreferences(store, QString(), QString());
        QStringList got;
        for (int16_t id : gPrefs.gFieldIds[SetWBV][OutputClipboard])
            if (id != 0)
                got << QString::number(id);
        QCOMPARE(got.join(','), loaded);
        // The rest of the slots are cleared.
        QCOMPARE(gPrefs.gFieldIds[SetWBV][OutputClipboard][size_t(got.size())], int16_t(0));
        QCOMPARE(gPrefs.gFieldIds[SetWBV][OutputScreen], DefaultFieldList(SetWBV));
    }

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
        ReadMainWindowSettings(store);
        QCOMPARE(gPrefs.gUseMeter, int16_t(3)); // beyond an Integer
    }

    void decimalSeparatorOfTheUser() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        MemorySettingsStore store;
        gPrefs.gLimitValue[3] = 1.155; // 115.5 stored
        SavePreferences(store);
        QCOMPARE(store.text("Preferences", "Custom_RMS_LimitValue"), QString("115,5"));
        gPrefs.reset();
        LoadPreferences(store, QString(), QString());
        QCOMPARE(gPrefs.gLimitValue[3], 1.155);
        // A file written with "." still loads.
        store.setValue("Preferences", "Custom_RMS_LimitValue", "120.5");
        LoadPreferences(store, QString(), QString());
        QCOMPARE(gPrefs.gLimitValue[3], 1.205);
    }

    void windowGeometry() {
        MemorySettingsStore store;
        const WindowGeometry def = ReadWindowGeometry(store);
        QCOMPARE(def.left, 1000.0);
        QCOMPARE(def.width, 6000.0);
        QCOMPARE(def.splitter, 2500.0);
        WindowGeometry g{120, 240, 15000, 9000, 4000};
        WriteWindowGeometry(store, g, false);
        WindowGeometry back = ReadWindowGeometry(store);
        QCOMPARE(back.top, 240.0);
        QCOMPARE(back.height, 9000.0);
        QCOMPARE(back.splitter, 4000.0);
        WriteWindowGeometry(store, WindowGeometry{1, 2, 3, 4, 5}, true); // minimised: unchanged
        QCOMPARE(ReadWindowGeometry(store).left, 120.0);
        store.setValue("Settings", "MainLeft", "junk");
        QCOMPARE(ReadWindowGeometry(store).left, 1000.0);
        QCOMPARE(ReadWindowGeometry(store).splitter, 4000.0);
    }

    void mainWindowSettings() {
        writeIni("[Settings]\nVersion=2115\n[Preferences]\nUseMeter=2\nToolbar=False\nSimulationMode=2\n"
                 "OndrixLogPath=/tmp/x.log\n");
        {
            IniSettingsStore store(iniPath());
            const MainWindowSettings s = ReadMainWindowSettings(store);
            QCOMPARE(s.toolbar, false);
            QCOMPARE(s.storedVersion, QString("2115"));
            QCOMPARE(gPrefs.gUseMeter, int16_t(2));
            QCOMPARE(gPrefs.gSimulationMode, 2);
            QCOMPARE(gPrefs.gLinkbridgeSleep, 25);
            QCOMPARE(gPrefs.gOndrixLogPath, QString("/tmp/x.log"));
            gPrefs.gUseMeter = 3;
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
