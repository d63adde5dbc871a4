#pragma once
// The program's side of the Linkbridge component: one object created late-bound by its
// programmatic identifier through our component layer and called through IDispatch, with the
// receive byte array that ReadBuffer fills. A failed call keeps the error's number and
// description for the "Ondrix Error: ERROR - n: description" status text.

#include <QString>
#include <QStringList>
#include <cstdint>

struct IDispatch;
struct SAFEARRAY;

class BridgeObject {
public:
    struct Error {
        long number = 0;
        QString description;
    };

    explicit BridgeObject(int receiveRoom);
    ~BridgeObject();
    BridgeObject(const BridgeObject&) = delete;
    BridgeObject& operator=(const BridgeObject&) = delete;

    // Creates the object. When the identifier is registered nowhere (or its file is gone)
    // and a bridge library sits next to the program, registers that one for the user first.
    bool Create(const QString& progId);
    bool exists() const { return disp_ != nullptr; }
    void Release();

    bool Initialise(const QString& logFile, const QString& simFile, long simMode, long driverSleep);
    bool Uninitialise();
    bool WriteBuffer(long instruction, const QString& index, long offset);
    // Reads `length` bytes into the receive array from its first element on.
    bool ReadBuffer(long length);

    // The receive array (room() bytes) once Create succeeded, else null.
    uint8_t* bytes();
    int room() const { return room_; }
    const Error& error() const { return error_; }
    // When Create failed: what is missing, for the user.
    QString missingText() const { return missing_; }

    // Where a bridge library next to the program is looked for: the program's folder and,
    // in the build tree, its sibling folder bridge/.
    static QStringList LocalBridgeFiles();

private:
    bool Call(const char* name, void* args, unsigned count);
    bool ComFailed(long hr);

    IDispatch* disp_ = nullptr;
    SAFEARRAY* receive_ = nullptr;
    int room_ = 0;
    bool apartment_ = false;
    Error error_;
    QString missing_;
};
