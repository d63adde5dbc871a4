// Byte arrays and variants.
#include "ComBase.h"

#include <cstdlib>
#include <new>

namespace {
// Far below what the 32-bit counter can hold, so the count is refused long before it could wrap to
// zero and make a locked array look free.
constexpr ULONG kMaxLocks = 0xFFFF;
}

// A null result means either an unsupported type or no memory. The elements start as zero, and so
// does the lock count, because both blocks come from calloc.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
    if (vt != VT_UI1)
        return nullptr;
    auto* psa = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    if (!psa)
        return nullptr;
    // calloc(0) may give null; keep a valid pointer so that empty arrays behave like others.
    psa->pvData = std::calloc(elements ? elements : 1, 1);
    if (!psa->pvData) {
        std::free(psa);
        return nullptr;
    }
    psa->cDims = 1;
    psa->cbElements = 1;
    psa->rgsabound[0].cElements = elements;
    psa->rgsabound[0].lLbound = lowerBound;
    return psa;
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
    if (!psa)
        return S_OK;
    if (psa->cLocks)
        return DISP_E_ARRAYISLOCKED;
    std::free(psa->pvData);
    std::free(psa);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks >= kMaxLocks)
        return E_UNEXPECTED;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks == 0)
        return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

// Each success takes a lock, so it must be paired with SafeArrayUnaccessData; until then
// SafeArrayDestroy refuses the array. On failure *data is not written.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data) {
    if (!psa || !data)
        return E_INVALIDARG;
    HRESULT hr = SafeArrayLock(psa);
    if (FAILED(hr))
        return hr;
    *data = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT dim, LONG* bound) {
    if (!psa || !bound)
        return E_INVALIDARG;
    if (dim != 1)
        return DISP_E_BADINDEX;
    *bound = psa->rgsabound[0].lLbound;
    return S_OK;
}

// The bound is inclusive: lower bound 0 with 4 elements gives 3, and an empty array gives one less
// than its lower bound. The 64-bit sum keeps a negative lower bound from being converted to
// unsigned.
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT dim, LONG* bound) {
    if (!psa || !bound)
        return E_INVALIDARG;
    if (dim != 1)
        return DISP_E_BADINDEX;
    *bound = static_cast<LONG>(int64_t(psa->rgsabound[0].lLbound) + psa->rgsabound[0].cElements - 1);
    return S_OK;
}

// Overwrites without freeing, so it suits fresh storage; use VariantClear on a variant that may
// own something.
void VariantInit(VARIANT* v) {
    if (!v)
        return;
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->dblVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v)
        return E_INVALIDARG;
    HRESULT hr = S_OK;
    // A by-reference variant only borrows its target, so nothing is freed for it.
    if (!(v->vt & VT_BYREF)) {
        // The array bit is tested before the plain types because it is combined with an element
        // type. When the array is locked, the early return leaves vt and the pointer intact, so
        // the caller can unlock and clear again.
        if (v->vt & VT_ARRAY) {
            hr = SafeArrayDestroy(v->parray);
            if (FAILED(hr))
                return hr; // a locked array stays where it is
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal) {
            v->punkVal->Release();
        }
    }
    VariantInit(v);
    return hr;
}

// The strings are freed before the record is zeroed, since zeroing loses the pointers; the record
// can then be filled again.
void ClearExcepInfo(EXCEPINFO* e) {
    if (!e)
        return;
    SysFreeString(e->bstrSource);
    SysFreeString(e->bstrDescription);
    SysFreeString(e->bstrHelpFile);
    *e = EXCEPINFO{};
}
