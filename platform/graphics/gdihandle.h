// The base of every object behind a GDI handle (pens, brushes, fonts,
// bitmaps, regions, palettes) and the one table that maps handles to them.
//
// Handles are not pointers: each live object gets a fresh number that is
// never given out again, so a handle that was never issued, or whose object
// was deleted, simply finds nothing. Lookups answer null on such handles
// (and on a handle of the wrong kind); callers turn that into the platform's
// failure result instead of touching freed memory.
#pragma once

#include "platform/rtl/handles.h"

namespace velmora {

// The values are the platform's GetObjectType results (OBJ_PEN ...).
enum TGdiObjectKind {
    gokPen = 1,
    gokBrush = 2,
    gokPalette = 5,
    gokFont = 6,
    gokBitmap = 7,
    gokRegion = 8,
};

class TGdiObject {
public:
    explicit TGdiObject(TGdiObjectKind kind);
    virtual ~TGdiObject();
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;

    TGdiObjectKind Kind() const { return FKind; }
    HGDIOBJ Handle() const { return FHandle; }
    template <class H>
    H HandleAs() const { return reinterpret_cast<H>(FHandle); }

    // Stock objects (GetStockObject) are never freed by DeleteObject.
    bool IsStock() const { return FStock; }
    void SetStock(bool v) { FStock = v; }

    // The live object behind a handle; null when the handle is null, was
    // never issued or its object is gone.
    static TGdiObject* Find(HGDIOBJ h);
    // As Find, and null too when the object is of another kind.
    static TGdiObject* Find(HGDIOBJ h, TGdiObjectKind kind);
    template <class T>
    static T* FindAs(HGDIOBJ h, TGdiObjectKind kind) { return static_cast<T*>(Find(h, kind)); }

private:
    TGdiObjectKind FKind;
    HGDIOBJ FHandle;
    bool FStock = false;
};

// Any typed handle as the generic one, and back.
template <class H>
inline HGDIOBJ ToGdiObj(H h) { return reinterpret_cast<HGDIOBJ>(h); }
template <class H>
inline H FromGdiObj(HGDIOBJ h) { return reinterpret_cast<H>(h); }

// Frees the object behind a handle. False (nothing done) for unknown or
// freed handles and for stock objects. Whoever keeps selections (device
// contexts) must drop theirs before calling this.
bool DeleteGdiObject(HGDIOBJ h);

// The number of live objects of a kind: tests use it to see nothing leaks.
Integer GdiObjectCount(TGdiObjectKind kind);

} // namespace velmora
