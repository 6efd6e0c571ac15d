// What the rich edit's source files share: a value set for a scope, and
// the font of printed headers and footers.
#pragma once

#include "platform/rtl/types.h"

namespace velmora {
class TCanvas;
class TComponent;
class TFont;
class TOpenDialog;
class TPrintDialog;
class TSaveDialog;
} // namespace velmora

namespace velmora::kxriched_detail {

// Canvas takes Font at its point size on a page of Resolution dots per
// inch (printing and the preview's pages draw in printer pixels).
void SelectPrintFont(TCanvas* Canvas, TFont* Font, Integer Resolution);

// The print, open and save dialogs of a window that edits rich text, named
// as form files name them, the file dialogs offering rich and plain text.
void CreateRichTextFileDialogs(TComponent* Owner, TPrintDialog*& Print, TOpenDialog*& Open, TSaveDialog*& Save);

// A value set for the length of a scope, put back however it ends.
template <class T>
class TScopedValue {
public:
    TScopedValue(T& Ref, T Value) : FRef(Ref), FOld(Ref) { FRef = Value; }
    ~TScopedValue() { FRef = FOld; }
    TScopedValue(const TScopedValue&) = delete;
    TScopedValue& operator=(const TScopedValue&) = delete;

private:
    T& FRef;
    T FOld;
};

} // namespace velmora::kxriched_detail
