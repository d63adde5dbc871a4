// The component layer on its own: automation strings, byte arrays, GUID texts, the class
// registry file, per-thread error records and object creation failures.
#include "ClassRegistry.h"
#include "ComBase.h"
#include "ComTypeLib.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

// Each slot covers one area of the layer. The slots that use the default registry path first point
// XDG_DATA_HOME at a temporary folder, so the registry of the user running the tests is not
// touched.
class TestCom : public QObject {
    Q_OBJECT

private slots:
    void automationStrings() {
        BSTR s = SysAllocString(u"Ab\u00e9");
        QCOMPARE(SysStringLen(s), 3u);
        // Two bytes for each UTF-16 unit, so 3 characters make 6. The UTF-8 form below has 4
        // bytes, because the accented letter needs two.
        QCOMPARE(SysStringByteLen(s), 6u);
        QCOMPARE(int(s[3]), 0); // terminated
        QCOMPARE(BstrToUtf8(s), std::string("Ab\xC3\xA9"));
        SysFreeString(s);
        // Embedded NUL characters count; a null string has length 0.
        BSTR z = SysAllocStringLen(u"a\0b", 3);
        QCOMPARE(SysStringLen(z), 3u);
        SysFreeString(z);
        QCOMPARE(SysStringLen(nullptr), 0u);
        // A null source gives a null string, not an empty one, and freeing null does nothing.
        QVERIFY(!SysAllocString(nullptr));
        SysFreeString(nullptr);
        // Characters outside the basic plane survive the round trip.
        const std::string text = "x\xF0\x9F\x98\x80y";
        BSTR w = SysAllocStringUtf8(text);
        // The middle character lies above U+FFFF and takes a surrogate pair: 1 + 2 + 1 = 4 units.
        QCOMPARE(SysStringLen(w), 4u);
        QCOMPARE(BstrToUtf8(w), text);
        SysFreeString(w);
    }

    void guidTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper") << "{54A208B9-C418-41E4-8AC4-80AE10739838}" << true;
        QTest::newRow("lower") << "{54a208b9-c418-41e4-8ac4-80ae10739838}" << true;
        QTest::newRow("no braces") << "54A208B9-C418-41E4-8AC4-80AE10739838" << false;
        QTest::newRow("bad digit") << "{54A208B9-C418-41E4-8AC4-80AE1073983G}" << false;
        // Length and digits are the same as in the valid text and only one dash has moved, so a
        // parser that merely counted characters would accept it.
        QTest::newRow("misplaced dash") << "{54A208B9C-418-41E4-8AC4-80AE10739838}" << false;
    }
    void guidTexts() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        GUID g{};
        QCOMPARE(GuidFromText(text.toStdString(), &g), valid);
        if (valid) {
            // The first three groups are numbers, the last two are bytes in written order: 8AC4
            // becomes 0x8A, 0xC4.
            const GUID expected{0x54A208B9, 0xC418, 0x41E4, {0x8A, 0xC4, 0x80, 0xAE, 0x10, 0x73, 0x98, 0x38}};
            QVERIFY(g == expected);
            // GuidToText writes capitals, so the lower-case row is compared with its upper-case
            // form.
            QCOMPARE(QString::fromStdString(GuidToText(g)), text.toUpper());
        } else {
            // A refused text leaves no half-parsed fields behind.
            QVERIFY(g == GUID_NULL);
        }
    }

    // Follows the lock count through one array: Unlock at 0 is refused, Lock makes it 1, Destroy
    // is refused, AccessData makes it 2, and the two releases bring it back to 0, where Destroy
    // succeeds.
    void byteArraysLockAndBounds() {
        SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, 16);
        QVERIFY(a);
        QCOMPARE(SafeArrayGetDim(a), 1u);
        QCOMPARE(SafeArrayGetElemsize(a), 1u);
        // Starting at -1 shows that the calls really wrote the bounds.
        LONG lo = -1, hi = -1;
        QCOMPARE(SafeArrayGetLBound(a, 1, &lo), S_OK);
        QCOMPARE(SafeArrayGetUBound(a, 1, &hi), S_OK);
        QCOMPARE(lo, 0);
        QCOMPARE(hi, 15);
        // Dimensions count from 1 and a vector has just one.
        QCOMPARE(SafeArrayGetUBound(a, 2, &hi), DISP_E_BADINDEX);
        QCOMPARE(SafeArrayUnlock(a), E_UNEXPECTED);
        QCOMPARE(SafeArrayLock(a), S_OK);
        QCOMPARE(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED); // a locked array stays alive
        void* data = nullptr;
        QCOMPARE(SafeArrayAccessData(a, &data), S_OK);
        QCOMPARE(data, a->pvData);
        QCOMPARE(a->cLocks, 2u);
        QCOMPARE(SafeArrayUnaccessData(a), S_OK);
        QCOMPARE(SafeArrayUnlock(a), S_OK);
        QCOMPARE(SafeArrayDestroy(a), S_OK);
        QCOMPARE(SafeArrayLock(nullptr), E_INVALIDARG);
        QVERIFY(!SafeArrayCreateVector(VT_I4, 0, 4)); // only bytes exist here
        SAFEARRAY* empty = SafeArrayCreateVector(VT_UI1, 1, 0);
        QCOMPARE(SafeArrayGetUBound(empty, 1, &hi), S_OK);
        // An empty array has its upper bound one below the lower one: 1 + 0 - 1 = 0.
        QCOMPARE(hi, 0);
        QCOMPARE(SafeArrayDestroy(empty), S_OK);
    }

    void variantClearFreesWhatItOwns() {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(u"owned");
        QCOMPARE(VariantClear(&v), S_OK);
        // The type is reset as well, so the same variant can be filled again below and clearing it
        // does not free the old string twice.
        QCOMPARE(v.vt, VARTYPE(VT_EMPTY));
        v.vt = VT_ARRAY | VT_UI1;
        v.parray = SafeArrayCreateVector(VT_UI1, 0, 3);
        QCOMPARE(VariantClear(&v), S_OK);
        // By-reference variants own nothing.
        BSTR mine = SysAllocString(u"mine");
        v.vt = VT_BSTR | VT_BYREF;
        v.pbstrVal = &mine;
        QCOMPARE(VariantClear(&v), S_OK);
        // The string is still readable after the clear, and the test has to free it itself.
        QCOMPARE(SysStringLen(mine), 4u);
        SysFreeString(mine);
    }

    void dispGetParamReadsAndWidens() {
        VARIANT args[3];
        for (auto& a : args)
            VariantInit(&a);
        // Given left to right as (I2 7, BSTR by reference, R8 2.6); stored in reverse order.
        BSTR s = SysAllocString(u"idx");
        args[2].vt = VT_I2;
        args[2].iVal = 7;
        args[1].vt = VT_BSTR | VT_BYREF;
        args[1].pbstrVal = &s;
        args[0].vt = VT_R8;
        args[0].dblVal = 2.6;
        DISPPARAMS p{args, nullptr, 3, 0};
        VARIANT out;
        UINT err = 99;
        // Parameter numbers count from the left while the array runs the other way, so parameter 0
        // is args[2].
        QCOMPARE(DispGetParam(&p, 0, VT_I4, &out, &err), S_OK);
        QCOMPARE(out.lVal, 7);
        QCOMPARE(DispGetParam(&p, 1, VT_BSTR, &out, &err), S_OK);
        QCOMPARE(out.bstrVal, s);
        QCOMPARE(DispGetParam(&p, 2, VT_I4, &out, &err), S_OK);
        // 2.6 is rounded to 3; cutting off the fraction would give 2.
        QCOMPARE(out.lVal, 3);
        QCOMPARE(DispGetParam(&p, 1, VT_I4, &out, &err), DISP_E_TYPEMISMATCH);
        // The index of the argument at fault replaces the 99. It is the middle one of three,
        // number 1 from either end.
        QCOMPARE(err, 1u);
        QCOMPARE(DispGetParam(&p, 3, VT_I4, &out, &err), DISP_E_PARAMNOTFOUND);
        SysFreeString(s);
    }

    void errorRecordsArePerThread() {
        QCOMPARE(SetComError(E_FAIL, GUID_NULL, "here", "main thread"), E_FAIL);
        std::thread t([] {
            IErrorInfo* none = nullptr;
            // The new thread finds no record although the main thread has just set one.
            QCOMPARE(GetErrorInfo(0, &none), S_FALSE);
            SetComError(E_FAIL, GUID_NULL, "there", "left behind at thread end");
        });
        // Joining first makes sure the other thread's record has been set. A shared record would
        // then read "left behind at thread end" below.
        t.join();
        IErrorInfo* info = nullptr;
        QCOMPARE(GetErrorInfo(0, &info), S_OK);
        BSTR d = nullptr;
        info->GetDescription(&d);
        QCOMPARE(BstrToUtf8(d), std::string("main thread"));
        SysFreeString(d);
        info->Release();
        QCOMPARE(GetErrorInfo(0, &info), S_FALSE); // handed over once
    }

    void registryFileRoundTripAndDamage() {
        QTemporaryDir dir;
        // The folder "sub" does not exist yet, so Save has to create it.
        const std::string path = dir.filePath(QStringLiteral("sub/classes.reg")).toStdString();
        ClassRegistry reg(path);
        QVERIFY(reg.Load()); // missing file: empty
        reg.SetValue("A\\B", "", "quote \" and back\\slash");
        // Key names ignore case: this value joins the key A\B written above, and the reads below
        // use yet other spellings.
        reg.SetValue("a\\b", "Named", "v");
        reg.CreateKey("A\\B\\Empty");
        reg.SetValue("C", "", "c");
        QVERIFY(reg.Save());
        ClassRegistry back(path);
        QVERIFY(back.Load());
        std::string v;
        QVERIFY(back.GetValue("a\\B", "", &v));
        QCOMPARE(v, std::string("quote \" and back\\slash"));
        QVERIFY(back.GetValue("A\\B", "named", &v));
        QCOMPARE(v, std::string("v"));
        QVERIFY(back.KeyExists("A\\B\\Empty"));
        QVERIFY(back.KeyExists("A")); // implied by its children
        // Removes A\B and A\B\Empty in spite of the lower-case name, which leaves C as the one key
        // counted below.
        back.DeleteTree("a");
        QVERIFY(!back.KeyExists("A\\B\\Empty"));
        QVERIFY(back.KeyExists("C"));
        QCOMPARE(back.Keys().size(), size_t(1));

        // A damaged file is reported, and nothing is saved over it.
        QFile f(QString::fromStdString(path));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two good lines and a bad third one; the error has to carry the line number as ":3:".
        f.write("[Good]\n@=\"x\"\ngarbage line\n");
        f.close();
        ClassRegistry bad(path);
        std::string error;
        QVERIFY(!bad.Load(&error));
        QVERIFY2(error.find(":3:") != std::string::npos, error.c_str());
        // The change gives Save something to write, and the refusal keeps text that Load could not
        // understand from being lost.
        bad.SetValue("New", "", "n");
        QVERIFY(!bad.Save(&error));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[Good]\n@=\"x\"\ngarbage line\n"));
    }

    void registryLookupUserThenSystem() {
        QTemporaryDir dir;
        const QString user = dir.filePath(QStringLiteral("user")), sys1 = dir.filePath(QStringLiteral("sys1")),
                      sys2 = dir.filePath(QStringLiteral("sys2"));
        qputenv("XDG_DATA_HOME", user.toUtf8());
        // A relative entry is not a valid data folder and is passed over.
        qputenv("XDG_DATA_DIRS", (sys1 + QStringLiteral("/:relative:") + sys2).toUtf8());
        const std::vector<std::string> expected{sys1.toStdString() + "/Tremora/classes.reg",
                                                sys2.toStdString() + "/Tremora/classes.reg"};
        QCOMPARE(ClassRegistry::SystemPaths(), expected);

        // mine uses the default path, which depends on XDG_DATA_HOME, so the environment has to be
        // set before this line.
        ClassRegistry machine1(expected[0]), machine2(expected[1]), mine;
        machine1.SetValue("Both", "", "machine 1");
        machine1.SetValue("MachineOnly", "", "machine 1");
        machine2.SetValue("MachineOnly", "", "machine 2");
        machine2.SetValue("Second", "", "machine 2");
        mine.SetValue("Both", "", "user");
        QVERIFY(machine1.Save() && machine2.Save() && mine.Save());
        // Both exists for the user and in the first system folder, and the user's value wins.
        // MachineOnly is in both system folders, and the one listed first wins. Second is found
        // only by searching to the end.
        const std::pair<const char*, const char*> cases[] = {
            {"Both", "user"}, {"MachineOnly", "machine 1"}, {"Second", "machine 2"}};
        for (const auto& [key, want] : cases) {
            std::string v;
            QVERIFY2(ClassRegistry::Lookup(key, "", &v), key);
            QCOMPARE(v, std::string(want));
        }
        std::string v, error;
        QVERIFY(!ClassRegistry::Lookup("Nowhere", "", &v, &error));
        // A class that is simply absent is no error; the text is filled only when a file could not
        // be read properly.
        QVERIFY(error.empty());

        // A damaged user file does not hide the machine's classes, and is named when nothing is found.
        QFile f(QString::fromStdString(mine.Path()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("garbage\n");
        f.close();
        QVERIFY(ClassRegistry::Lookup("Both", "", &v, &error));
        QCOMPARE(v, std::string("machine 1"));
        QVERIFY(!ClassRegistry::Lookup("Nowhere", "", &v, &error));
        QVERIFY2(error.find(mine.Path()) != std::string::npos, error.c_str());
        qunsetenv("XDG_DATA_DIRS");
    }

    void creationFailures() {
        QTemporaryDir dir;
        qputenv("XDG_DATA_HOME", dir.path().toUtf8());
        // The system folder does not exist, so classes installed on the machine cannot change the
        // results.
        qputenv("XDG_DATA_DIRS", dir.filePath(QStringLiteral("none")).toUtf8());
        GUID g{};
        const GUID unknown{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
        void* p = nullptr;
        // Not initialised on this thread.
        QCOMPARE(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), CO_E_NOTINITIALIZED);
        // The layer accepts apartment threading only, even when this is the first call on the
        // thread.
        QCOMPARE(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        QCOMPARE(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        // A repeated call is counted and answers S_FALSE. The CoUninitialize after it takes back
        // just that one, so the thread stays initialised for the checks that follow.
        QCOMPARE(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        CoUninitialize();
        QCOMPARE(CLSIDFromProgID(u"No.Such.1", &g), CO_E_CLASSSTRING);
        QCOMPARE(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
        // A registered class whose server file is gone.
        ClassRegistry reg;
        // The class is registered by hand, so the lookup succeeds and the failure moves on to
        // loading the server, with a result code of its own.
        reg.SetValue("CLSID\\" + GuidToText(unknown) + "\\InprocServer32", "", dir.filePath("gone.so").toStdString());
        QVERIFY(reg.Save());
        QCOMPARE(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), CO_E_DLLNOTFOUND);
        IErrorInfo* info = nullptr;
        QCOMPARE(GetErrorInfo(0, &info), S_OK);
        BSTR d = nullptr;
        info->GetDescription(&d);
        // The error record names the file that could not be loaded.
        QVERIFY(BstrToUtf8(d).find("gone.so") != std::string::npos);
        SysFreeString(d);
        info->Release();
        QVERIFY(!p);
        CoUninitialize();
    }
};

QTEST_GUILESS_MAIN(TestCom)
#include "tst_com.moc"
