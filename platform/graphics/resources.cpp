// The registry of named bitmaps.
#include "platform/graphics/resources.h"

#include "platform/classes/msgfmt.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/resources_internal.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

namespace velmora {

namespace resources {

// One registered name with what draws it. Scale is multiplied into the percentage asked for at
// load time, so a variant can share its base's generator and differ in this number alone.
struct TEntry {
    String Name;
    TBitmapResourceGenerator Generator;
    Integer Scale = 100; // the scale the name stands for
};

struct TRegistrySnapshot {
    std::vector<TEntry> Entries;
};

} // namespace resources

namespace {

using resources::TEntry;

// Hands out the one mutable list that all the functions here work on. The vector is allocated with
// new and not deleted, so it stays usable while other static objects are destroyed at exit.
std::vector<TEntry>& Registry() {
    // Seeded with the platform's own glyphs on first use, whatever the order
    // in which units start.
    static std::vector<TEntry>* entries = [] {
        auto* e = new std::vector<TEntry>;
        for (const auto& g : resources::StandardGlyphs()) e->push_back({g.Name, g.Generator, 100});
        return e;
    }();
    return *entries;
}

// Linear search; null when nothing matches. The pointer goes into the vector, so adding an entry
// or restoring a snapshot can invalidate it.
TEntry* Find(const String& name) {
    for (TEntry& e : Registry())
        if (SameText(e.Name, name)) return &e;
    return nullptr;
}

String IntText(Integer v) { return detail::IntText(v); }

} // namespace

void RegisterBitmapResource(const String& Name, TBitmapResourceGenerator Generator) {
    if (Name.empty() || !Generator) throw EInvalidOperation(detail::FormatMsg(SInvalidBitmapResource, {Name}));
    if (Find(Name)) throw EInvalidOperation(detail::FormatMsg(SBitmapResourceRegistered, {Name}));
    Registry().push_back({Name, std::move(Generator), 100});
}

void RegisterBitmapResourceScales(const String& Name, const String& Separator, std::initializer_list<Integer> Scales) {
    TEntry* base = Find(Name);
    if (!base) throw EResNotFound(detail::FormatMsg(SResNotFound, {Name}));
    // A copy, because push_back in the loop may reallocate the vector and leave base dangling.
    TEntry copy = *base;
    for (Integer scale : Scales) {
        String variant = Name + Separator + IntText(scale);
        // Checked per scale inside the loop, so variants added before a throw stay registered.
        if (scale < 1 || scale > 1000)
            throw EArgumentOutOfRangeException(detail::FormatMsg(SInvalidResourceScale, {variant, IntText(scale)}));
        if (Find(variant)) throw EInvalidOperation(detail::FormatMsg(SBitmapResourceRegistered, {variant}));
        // Scales compound: a variant at 200 of an entry at 150 gets 150 * 200 / 100 = 300.
        Registry().push_back({variant, copy.Generator, copy.Scale * scale / 100});
    }
}

bool BitmapResourceExists(const String& Name) { return Find(Name) != nullptr; }

std::vector<String> BitmapResourceNames() {
    std::vector<String> names;
    for (const TEntry& e : Registry()) names.push_back(e.Name);
    return names;
}

void LoadBitmapResource(TBitmap* Bitmap, const String& Name, Integer ScalePercent) {
    if (!Bitmap) throw EInvalidOperation(detail::FormatMsg(SInvalidBitmapResource, {Name}));
    TEntry* e = Find(Name);
    if (!e) throw EResNotFound(detail::FormatMsg(SResNotFound, {Name}));
    // The limit is on the percentage asked for, not on the product: an entry at 150 loaded at 1000
    // is drawn at 1500.
    if (ScalePercent < 1 || ScalePercent > 1000)
        throw EArgumentOutOfRangeException(
            detail::FormatMsg(SInvalidResourceScale, {Name, IntText(ScalePercent)}));
    // Reached after every check has passed, so a rejected call leaves the bitmap's old contents
    // alone.
    Bitmap->SetSize(0, 0);
    // The division truncates, so 1 per cent of an entry at 50 passes 0; the standard glyphs then
    // draw with a side of 1 pixel.
    e->Generator(Bitmap, e->Scale * ScalePercent / 100);
}

std::unique_ptr<TBitmap> LoadBitmapResource(const String& Name, Integer ScalePercent) {
    auto bitmap = std::make_unique<TBitmap>();
    LoadBitmapResource(bitmap.get(), Name, ScalePercent);
    return bitmap;
}

void TBitmap::LoadFromResourceName(HINSTANCE Instance, const String& ResName) {
    (void)Instance;
    LoadBitmapResource(this, ResName, 100);
}

namespace resources {

std::shared_ptr<const TRegistrySnapshot> SaveBitmapResources() {
    auto s = std::make_shared<TRegistrySnapshot>();
    // Copies the whole list, so later registrations don't alter the snapshot.
    s->Entries = Registry();
    return s;
}

void RestoreBitmapResources(const std::shared_ptr<const TRegistrySnapshot>& Saved) {
    // Replaces the whole list, dropping names registered since the save; a null snapshot changes
    // nothing.
    if (Saved) Registry() = Saved->Entries;
}

} // namespace resources

} // namespace velmora
