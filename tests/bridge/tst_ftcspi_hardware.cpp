// The hardware build of FTCSPI, reached by the bridge through its own run path (no simulated
// library on the search path). Without an attached converter it must say so cleanly.
#include "BridgeClient.h"
#include "FTCSPI.h"
#include "Linkbridge.h"

#include <QTemporaryDir>

using namespace bridgetest;

// Makes the library calls directly through m_lib and then goes through the bridge. Both tests ask
// for the device count first and skip when it is not 0, since their expected results hold only
// without a converter.
class TestFtcspiHardware : public QObject {
    Q_OBJECT

private:
    // Holds the class registry for the run, so registering the bridge does not change the user's
    // own.
    QTemporaryDir m_home;
    void* m_lib = nullptr;
    decltype(&SPI_GetNumDevices) m_count = nullptr;

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        // Child processes inherit the environment, so the registration tool started below runs
        // without this search path too.
        qunsetenv("LD_LIBRARY_PATH");
        m_lib = dlopen(FTCSPI_HW_PATH, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(m_lib, dlerror());
        // The simulated build's extras must not be there: this is the hardware build.
        QVERIFY(!dlsym(m_lib, "OndrixSimLoadScenarioText"));
        m_count = reinterpret_cast<decltype(m_count)>(dlsym(m_lib, "SPI_GetNumDevices"));
        QVERIFY(m_count);
        // Registration comes first because Bridge::Create finds the server through the registry.
        QCOMPARE(RunRegsvr(false), 0);
        QCOMPARE(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    }
    void cleanupTestCase() {
        // The component layer is shut down before the registration is removed and the library
        // handle closed.
        CoUninitialize();
        QCOMPARE(RunRegsvr(true), 0);
        if (m_lib)
            dlclose(m_lib);
    }

    void libraryCallsWithoutADevice() {
        // The 99 shows that the library wrote the count and did not just return success.
        uint32_t n = 99;
        QCOMPARE(m_count(&n), uint32_t(FTC_SUCCESS));
        if (n != 0)
            QSKIP("a converter is attached to this machine");
        auto name = reinterpret_cast<decltype(&SPI_GetDeviceNameLocID)>(dlsym(m_lib, "SPI_GetDeviceNameLocID"));
        auto open = reinterpret_cast<decltype(&SPI_OpenEx)>(dlsym(m_lib, "SPI_OpenEx"));
        auto close = reinterpret_cast<decltype(&SPI_Close)>(dlsym(m_lib, "SPI_Close"));
        auto init = reinterpret_cast<decltype(&SPI_InitDevice)>(dlsym(m_lib, "SPI_InitDevice"));
        auto clock = reinterpret_cast<decltype(&SPI_GetClock)>(dlsym(m_lib, "SPI_GetClock"));
        auto text = reinterpret_cast<decltype(&SPI_GetErrorCodeString)>(dlsym(m_lib, "SPI_GetErrorCodeString"));
        char buf[100];
        uint32_t loc = 0;
        FTC_HANDLE h = 0;
        // With no devices even index 0 is out of range.
        QCOMPARE(name(0, buf, sizeof buf, &loc), uint32_t(FTC_INVALID_DEVICE_INDEX));
        QCOMPARE(open("none", 1, &h), uint32_t(FTC_DEVICE_NOT_FOUND));
        QCOMPARE(close(0), uint32_t(FTC_INVALID_HANDLE));
        QCOMPARE(init(0, 29), uint32_t(FTC_INVALID_HANDLE));
        uint32_t hz = 0;
        // The clock rate is worked out without a handle, so it succeeds here: divisor 29 gives
        // 200,000 Hz.
        QCOMPARE(clock(29, &hz), uint32_t(FTC_SUCCESS));
        QCOMPARE(hz, 200000u);
        QCOMPARE(text("EN", FTC_INVALID_HANDLE, buf, sizeof buf), uint32_t(FTC_SUCCESS));
        QCOMPARE(QByteArray(buf), QByteArray("Invalid device handle"));
        QCOMPARE(text("DE", FTC_INVALID_HANDLE, buf, sizeof buf), uint32_t(FTC_INVALID_LANGUAGE));
        QCOMPARE(text("EN", 9999, buf, sizeof buf), uint32_t(FTC_INVALID_STATUS_CODE));
        char tiny[8];
        // A small buffer is no error: the text is cut to 7 characters plus the terminator, which
        // leaves "Device " with its trailing space.
        QCOMPARE(text("EN", FTC_DEVICE_NOT_OPENED, tiny, sizeof tiny), uint32_t(FTC_SUCCESS));
        QCOMPARE(QByteArray(tiny), QByteArray("Device "));
    }

    void bridgeReportsNoDevices() {
        uint32_t n = 0;
        m_count(&n);
        if (n != 0)
            QSKIP("a converter is attached to this machine");
        Bridge b;
        QCOMPARE(b.Create(), S_OK);
        // No log, no simulation file and mode 0 take the live path, which ends at the device
        // count.
        const CallResult r = b.Initialise(std::nullopt, std::nullopt, 0);
        QCOMPARE(r.hr, DISP_E_EXCEPTION);
        QCOMPARE(r.description, QStringLiteral(" No Devices found\n"));
        // Uninitialise has to succeed even when Initialise failed.
        QCOMPARE(b.Uninitialise().hr, S_OK);
    }
};

QTEST_GUILESS_MAIN(TestFtcspiHardware)
#include "tst_ftcspi_hardware.moc"
