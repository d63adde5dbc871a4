// Model codes to log texts, and the family/kind predicates the views rely on.
#include "instruments/ModelCatalogue.h"

#include <QTest>

// Checks that a numeric model code yields the right instrument text, mode, kind and sensitivity,
// and that the text alone is enough to recover kind and family. The table test sends each code
// through CatalogueEntry and hands the resulting text to both predicates, so lookup and predicates
// cannot drift apart. The other two tests cover codes without an entry and near-miss spellings.
class TestModelCatalogue : public QObject {
    Q_OBJECT
private slots:
    void entries_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("instrument");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("single");
        QTest::addColumn<int>("sensitivity");
        QTest::addColumn<bool>("quivraFamily");
        QTest::newRow("0") << 0 << "Quivra RM5520S" << "Single" << true << 4 << true;
        QTest::newRow("1") << 1 << "Quivra RM5520H" << "HARM" << false << 3 << true;
        QTest::newRow("2") << 2 << "ZEPRA KM3185S" << "Single" << true << 4 << true;
        QTest::newRow("3") << 3 << "ZEPRA KM3185T" << "HARM" << false << 3 << true;
        QTest::newRow("6 no model text") << 6 << "Talix " << "HARM" << false << 3 << false;
        QTest::newRow("7") << 7 << "Quivra 461-7731KRB" << "HARM" << false << 3 << true;
        QTest::newRow("8") << 8 << "oLUX PELN4812H" << "HARM" << false << 3 << false;
        // With neither family nor model text only the separating blank is left, so the instrument
        // reads " " and not "".
        QTest::newRow("4 unknown") << 4 << " " << "" << false << 3 << false;
        QTest::newRow("negative unknown") << -1 << " " << "" << false << 3 << false;
    }
    void entries() {
        QFETCH(int, code);
        QFETCH(QString, instrument);
        QFETCH(QString, mode);
        QFETCH(bool, single);
        QFETCH(int, sensitivity);
        QFETCH(bool, quivraFamily);
        const CatalogueRow row = CatalogueEntry(code);
        QCOMPARE(row.InstrumentText(), instrument);
        QCOMPARE(row.sMode, mode);
        QCOMPARE(row.kind == ModelKind::SingleAxis, single);
        QCOMPARE(int(row.iSensitivity), sensitivity);
        QCOMPARE(IsSingleAxisModel(row.InstrumentText()), single);
        Measurement m;
        m.sInstrument = row.InstrumentText();
        QCOMPARE(IsQuivraFamilyMeasurement(m), quivraFamily);
    }

    void unknownCodeKeepsPreviousKind() {
        // The second argument is the fallback kind for a code without an entry. It comes back
        // unchanged, and leaving it out gives HandArm.
        QVERIFY(CatalogueEntry(5, ModelKind::SingleAxis).kind == ModelKind::SingleAxis);
        QVERIFY(CatalogueEntry(9, ModelKind::HandArm).kind == ModelKind::HandArm);
        QVERIFY(CatalogueEntry(4).kind == ModelKind::HandArm); // first log of a download
        QVERIFY(CatalogueEntry(4).sFamily.isEmpty());
        QVERIFY(!CatalogueEntry(5).bKnown);
    }

    void predicatesCompareExactly() {
        QVERIFY(!IsSingleAxisModel("Quivra RM5520S "));
        QVERIFY(!IsSingleAxisModel("quivra RM5520S"));
        QVERIFY(!IsSingleAxisModel(""));
        Measurement m;
        // "Quivr" and "ZEPR" stop one letter short of a family name, and "quivra RM5520H" differs
        // only in case, so a looser comparison would fail here.
        for (const char* s : {"Ondrix", "", "quivra RM5520H", "Quivr", "ZEPR"}) {
            m.sInstrument = QString::fromLatin1(s);
            QVERIFY2(!IsQuivraFamilyMeasurement(m), s);
        }
        m.sInstrument = "QuivraX"; // leading characters only
        QVERIFY(IsQuivraFamilyMeasurement(m));
    }
};

QTEST_GUILESS_MAIN(TestModelCatalogue)
#include "tst_model_catalogue.moc"
