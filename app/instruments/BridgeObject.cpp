/*
 * Drives a component through IDispatch and turns failures into a stored error plus a false return.
 * Create must succeed first: it enters a COM apartment, makes the object, registering a
 * neighbouring library if need be, and allocates the byte array that ReadBuffer hands over and
 * bytes() exposes. The component's methods are wrapped by functions that build VARIANT arguments
 * and go through Call, which frees their strings and records errors. Release undoes Create, and
 * also runs at the start of Create and on destruction.
 */
#include "instruments/BridgeObject.h"

#include "ClassRegistry.h"
#include "ComBase.h"
#include "ComTypeLib.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstring>

namespace {
// Allocates with an explicit length, so embedded null characters survive; the caller owns the
// result.
BSTR ToBstr(const QString& s) {
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s.utf16()), UINT(s.size()));
}
QString FromBstr(BSTR s) {
    return s ? QString::fromUtf16(s, qsizetype(SysStringLen(s))) : QString();
}

VARIANT Long(long v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = LONG(v);
    return x;
}
// The VARIANT owns a fresh BSTR, which Call clears once the invocation is over.
VARIANT Str(const QString& s) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BSTR;
    x.bstrVal = ToBstr(s);
    return x;
}

// The file the registry names for a programmatic identifier; empty when it names none.
QString RegisteredFile(const QString& progId) {
    // Two steps: the identifier's CLSID key gives the class id, whose InprocServer32 key gives the
    // library path.
    std::string clsid, file;
    const std::string id = progId.toStdString();
    if (!ClassRegistry::Lookup(id + "\\CLSID", "", &clsid))
        return {};
    ClassRegistry::Lookup("CLSID\\" + clsid + "\\InprocServer32", "", &file);
    return QString::fromStdString(file);
}
} // namespace

BridgeObject::BridgeObject(int receiveRoom) : room_(receiveRoom) {}

BridgeObject::~BridgeObject() {
    Release();
}

QStringList BridgeObject::LocalBridgeFiles() {
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir + QStringLiteral("/libLinkbridge.so"), dir + QStringLiteral("/../bridge/libLinkbridge.so")};
}

// Returns false in every case, so that a caller can return it directly. The text comes from the
// thread's error object; without one the code itself is shown, so E_POINTER reads "Component error
// 0x80004003". The cast to quint32 keeps a negative code at eight digits where long has 64 bits.
bool BridgeObject::ComFailed(long hr) {
    error_.number = hr;
    error_.description.clear();
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        BSTR d = nullptr;
        info->GetDescription(&d);
        error_.description = FromBstr(d);
        SysFreeString(d);
        info->Release();
    }
    if (error_.description.isEmpty())
        error_.description = QStringLiteral("Component error 0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0'));
    return false;
}

bool BridgeObject::Create(const QString& progId) {
    Release();
    missing_.clear();
    if (!apartment_) {
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(hr))
            return ComFailed(hr);
        apartment_ = true;
    }
    const std::u16string id = Utf8ToUtf16(progId.toStdString());
    // Looks the identifier up anew on each run, so the second run can see a registration made in
    // between.
    auto create = [&]() -> HRESULT {
        CLSID clsid{};
        HRESULT hr = CLSIDFromProgID(id.c_str(), &clsid);
        if (SUCCEEDED(hr))
            hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                  reinterpret_cast<void**>(&disp_));
        return hr;
    };
    auto ready = [&]() {
        // Room for the longest read, zeroed, owned by this side as the caller's array.
        receive_ = SafeArrayCreateVector(VT_UI1, 0, ULONG(room_));
        if (!receive_)
            return ComFailed(E_OUTOFMEMORY);
        std::memset(receive_->pvData, 0, size_t(room_));
        return true;
    };
    HRESULT hr = create();
    if (SUCCEEDED(hr))
        return ready();

    // Registered nowhere, or the registered file is gone (a moved build tree): a bridge next
    // to the program is registered for this user, so nobody has to do it by hand.
    QString registered = RegisteredFile(progId);
    // A registered file that still exists is not replaced by a local one; that case goes straight
    // to the messages below.
    if (registered.isEmpty() || !QFileInfo::exists(registered)) {
        for (const QString& local : LocalBridgeFiles()) {
            if (!QFileInfo::exists(local))
                continue;
            std::string why;
            // cleanPath resolves the "..", so /x/app/../bridge/libLinkbridge.so is registered as
            // /x/bridge/libLinkbridge.so. If registration fails, hr keeps the first failure.
            if (SUCCEEDED(RegisterServerFile(QDir::cleanPath(local).toStdString(), false, &why)))
                hr = create();
            if (SUCCEEDED(hr))
                return ready();
            break;
        }
    }
    // Fills error_ before the texts are chosen, since the last of them quotes its description.
    ComFailed(hr);
    registered = RegisteredFile(progId); // as it stands after any registration above
    if (registered.isEmpty())
        missing_ =
            QStringLiteral("The component \"%1\" is not registered, and no bridge library (libLinkbridge.so) "
                           "was found next to the program. Register it with: tremora-regsvr "
                           "<folder>/libLinkbridge.so")
                .arg(progId);
    else if (!QFileInfo::exists(registered))
        missing_ =
            QStringLiteral("The component \"%1\" is registered as %2, but that file is missing. Register "
                           "the bridge library again with: tremora-regsvr <folder>/libLinkbridge.so")
                .arg(progId, registered);
    else
        missing_ = QStringLiteral("The component \"%1\" (%2) could not be created: %3")
                       .arg(progId, registered, error_.description);
    return false;
}

// The object goes before CoUninitialize, because it must not outlive its apartment. The reset
// fields make a second call harmless. The component's own Uninitialise is not called here.
void BridgeObject::Release() {
    if (disp_)
        disp_->Release();
    disp_ = nullptr;
    if (receive_)
        SafeArrayDestroy(receive_);
    receive_ = nullptr;
    if (apartment_)
        CoUninitialize();
    apartment_ = false;
}

bool BridgeObject::Call(const char* name, void* argv, unsigned count) {
    auto* args = static_cast<VARIANT*>(argv);
    EXCEPINFO ex{};
    const HRESULT hr = disp_ ? DispCallByName(disp_, name, args, UINT(count), nullptr, &ex) : E_POINTER;
    // Strings are freed on success and failure alike, also when there is no object. The receive
    // array is left alone, as its type is not VT_BSTR.
    for (unsigned i = 0; i < count; ++i)
        if (args[i].vt == VT_BSTR)
            VariantClear(&args[i]);
    if (SUCCEEDED(hr)) {
        ClearExcepInfo(&ex);
        return true;
    }
    if (hr == DISP_E_EXCEPTION) {
        // A late-bound caller sees the method's own result and description.
        error_.number = ex.scode ? ex.scode : hr;
        error_.description = FromBstr(ex.bstrDescription);
        ClearExcepInfo(&ex);
        return false;
    }
    ClearExcepInfo(&ex);
    return ComFailed(hr);
}

bool BridgeObject::Initialise(const QString& logFile, const QString& simFile, long simMode,
                              long driverSleep) {
    VARIANT a[4] = {Str(logFile), Str(simFile), Long(simMode), Long(driverSleep)};
    return Call("Initialise", a, 4);
}

bool BridgeObject::Uninitialise() {
    return Call("Uninitialise", nullptr, 0);
}

bool BridgeObject::WriteBuffer(long instruction, const QString& index, long offset) {
    VARIANT a[3] = {Long(instruction), Str(index), Long(offset)};
    return Call("WriteBuffer", a, 3);
}

bool BridgeObject::ReadBuffer(long length) {
    if (!receive_)
        return ComFailed(E_POINTER);
    VARIANT a[2];
    VariantInit(&a[0]);
    a[0].vt = VT_ARRAY | VT_UI1 | VT_BYREF;
    // Passes the address of the member itself, so the component can fill this array or even
    // replace it; call bytes() again after a read instead of keeping an old pointer.
    a[0].pparray = &receive_;
    a[1] = Long(length);
    return Call("ReadBuffer", a, 2);
}

uint8_t* BridgeObject::bytes() {
    return receive_ ? static_cast<uint8_t*>(receive_->pvData) : nullptr;
}
