// The numbered text table: edition remapping, placeholders, missing ids.
#include "core/Identity.h"
#include "core/TextTable.h"

#include <QTemporaryFile>
#include <QTest>

// Checks the global text table that GetResText() reads, along with the id mapping, the id parser
// and some fixed name tables. Most tests look up the shipped texts, and others load a table from a
// file in their place. Because the table is shared, cleanup() restores it after every test and
// data row, so the order of the tests does not matter.
class TestTextTable : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ResetTextTable(); }

    void shippedTexts_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("close") << 1006 << "&Close";
        QTest::newRow("print") << 1008 << "&Print";
        QTest::newRow("exit") << 1009 << "E&xit";
        QTest::newRow("open") << 1034 << "Open Datafile";
        QTest::newRow("save") << 1036 << "Save Datafile";
        QTest::newRow("settings") << 1059 << "Settings";
        QTest::newRow("cancel") << 1065 << "Cancel";
        QTest::newRow("ok") << 1066 << "OK";
        QTest::newRow("identifying") << 2005 << "Identifying Instrument.";
        QTest::newRow("progress caption") << 3001 << "Download Progress";
        // Remapped ids serve their edition variant.
        QTest::newRow("help 1014") << 1014 << "&Tremora Help";
        QTest::newRow("homepage 1016") << 1016 << "Norvane &Homepage";
        QTest::newRow("about 1017") << 1017 << "&About Tremora for Windows";
        QTest::newRow("vibration 1030") << 1030 << "Tremora Vibration";
        QTest::newRow("about 1032") << 1032 << "About Tremora";
        QTest::newRow("about 1067") << 1067 << "About Tremora";
        QTest::newRow("windows 1072") << 1072 << "Tremora for Windows";
        QTest::newRow("exit 1114") << 1114 << "Exit Tremora for Windows";
        QTest::newRow("message 1118") << 1118 << "A Message From Norvane";
        // The double blank after "information" is part of the shipped text, and the comparison is
        // exact.
        QTest::newRow("upgrade 1221") << 1221
                                      << "Please contact Norvane for more information  on upgrade availability.";
        QTest::newRow("no response 9001")
            << 9001 << "Tremora is not receiving a response from the instrument. Try again?";
        QTest::newRow("version 9003") << 9003 << "This version of Tremora does not work with the";
        // Missing ids come back as their number; a remapped one as the variant's number.
        QTest::newRow("missing") << 9004 << "9004";
        QTest::newRow("missing zero") << 0 << "0";
    }
    void shippedTexts() {
        QFETCH(int, id);
        QFETCH(QString, text);
        QCOMPARE(GetResText(id), text);
    }

    // Each pair asks for an id and for the variant it is remapped to, and both must give the same
    // text.
    void makerContactsComeFromOurVariants() {
        QCOMPARE(GetResText(5002), GetResText(5020));
        QCOMPARE(GetResText(5006), GetResText(5040));
        QCOMPARE(GetResText(5008), GetResText(5050));
        QVERIFY(GetResText(5020).startsWith("http://"));
        QVERIFY(GetResText(5050).contains('@'));
        // A missing text comes back as its own number. The equality above would hold even if the
        // variant were absent, so this line proves that it exists.
        QVERIFY(GetResText(5040) != "5040");
    }

    void everyShippedIdIsInRange() {
        const auto& table = TextTable();
        QVERIFY(table.size() >= 30);
        for (auto it = table.begin(); it != table.end(); ++it) {
            // Range and mapping are checked for every key. If a key mapped to another id, its own
            // text could never be served, because lookups would go to the variant.
            QVERIFY2(it.key() >= 1000 && it.key() <= 10008, qPrintable(QString::number(it.key())));
            // An asked-for id that is remapped must not shadow its variant.
            QCOMPARE(EditionTextId(it.key()), it.key());
        }
    }

    void placeholders_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("tilde is CR LF") << 100 << "First sentence.\r\nSecond sentence.";
        QTest::newRow("dollar is the title") << 101 << "Tremora Pro could not open the file.";
        QTest::newRow("blanks trimmed") << 102 << "padded text";
        // Trimming removes surrounding blanks but not a line break written with a tilde.
        QTest::newRow("trailing break kept") << 103 << "ends with a break\r\n";
    }
    void placeholders() {
        QFETCH(int, id);
        QFETCH(QString, text);
        QString error;
        // The data folder comes from an environment variable. If it is unset, the path starts at
        // "/core" and loading fails here with the error text.
        QVERIFY2(LoadTextTable(QString(qgetenv("TREMORA_TEST_DATA")) + "/core/texts_placeholders.txt", &error),
                 qPrintable(error));
        QCOMPARE(GetResText(id), text);
        QCOMPARE(GetResText(1006), QString("1006")); // the loaded table replaced the shipped one
    }

    // The first line is valid and the second is not, so this shows that loading is all or nothing.
    // Had the good line been taken over, the lookup of 1114 at the end would return its number
    // instead of the text.
    void badTableLeavesTextsUnchanged() {
        QTemporaryFile bad;
        QVERIFY(bad.open());
        bad.write("1006\t&Close\nnot-a-number\tx\n");
        bad.close();
        QString error;
        QVERIFY(!LoadTextTable(bad.fileName(), &error));
        QVERIFY(error.contains("line 2"));
        QVERIFY(!LoadTextTable("/nonexistent/texts.txt", &error));
        QCOMPARE(GetResText(1114), QString("Exit Tremora for Windows"));
    }

    // The whole text must be a number once blanks are trimmed: "10x" gives 0, not 10. Ordinary
    // captions give 0 as well, so 0 means that the text is no id.
    void textIds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("id");
        QTest::newRow("number") << "1008" << 1008;
        QTest::newRow("blanks") << " 1009 " << 1009;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("word") << "&File" << 0;
        QTest::newRow("mixed") << "10x" << 0;
    }
    void textIds() {
        QFETCH(QString, text);
        QFETCH(int, id);
        QCOMPARE(TextIdOf(text), id);
    }

    void constantTables() {
        QCOMPARE(gAppTitle, QString("Tremora Pro"));
        QCOMPARE(gAppName, QString("Tremora"));
        QCOMPARE(gBrand, QString("Norvane"));
        // Long names are padded with blanks to one width: "Hand-Arm Vibration" has 18 characters
        // and carries three blanks to reach 21.
        for (const auto& name : gModeLongNames)
            QCOMPARE(name.size(), 21);
        QCOMPARE(ModeName(2), QString("WBV"));
        QCOMPARE(ModeName(0), QString());
        QCOMPARE(ModeLongName(1), QString("Hand-Arm Vibration   "));
        QCOMPARE(HistoryParamName(0, 2), QString("Aeq"));
        QCOMPARE(HistoryParamName(1, 1), QString("Vmax"));
        QCOMPARE(HistoryParamName(0, 0), QString("Deq"));
        QCOMPARE(HistoryParamName(2, 0), QString("Pmax"));
        QCOMPARE(HistoryParamName(3, 2), QString("Crest Factor"));
        // Indexes just past the table, 4 for the first argument and 3 for the second, give an
        // empty string.
        QCOMPARE(HistoryParamName(4, 2), QString());
        QCOMPARE(HistoryParamName(0, 3), QString());
    }
};

QTEST_GUILESS_MAIN(TestTextTable)
#include "tst_text_table.moc"
