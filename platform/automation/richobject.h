// Embedded objects as object runs of the rich text model: one object
// character whose TRichObject holds the object's RTF group,
// {\object\objemb or \objautlink {\*\objclass ProgID}\objw\objh
// {\*\objdata hex}}, where objdata is the object's storage as bytes. The
// RTF writer writes the group as it is and the reader keeps it, so an
// object saved in RTF comes back whole.
#pragma once

#include "platform/automation/oleobject.h"
#include "platform/richtext/richdoc.h"

namespace velmora {

// The object run of Object (saved into a new storage); Size in twips.
// Failures of the object's save come back as EOleSysError.
TRichObject RichObjectOf(IOleObject* Object, TSize Size = TSize{1440, 1440});
// The object a run holds, loaded with Site: S_OK; STG_E_INVALIDHEADER when
// the run holds no object group or its data is damaged; the class's codes
// when the class is not registered.
// Storage, when given, receives the storage the object was loaded from.
HRESULT OleObjectOf(const TRichObject& Run, IOleClientSite* Site, TComPtr<IOleObject>& Object,
                    TComPtr<IStorage>* Storage = nullptr);

} // namespace velmora
