/*
 * Publishes and implements a client dataset that can check picture masks before a post and reads
 * field values for filter tests. A handler given to SetOnFilter is kept here and also passed to
 * the platform's record filter, and while one is kept IsSequenced answers False. kxFilterField
 * answers through one parameter that its nested calls share.
 */
#include "datasets/kxclient.h"

#include "foundation/kxcommon.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/control.h"
#include "platform/data/field.h"

namespace velmora {

VELMORA_PUBLISHED(TkxClientDataSet) {
    using Self = TkxClientDataSet;
    r.Property(u"ControlType", &Self::GetControlType, &Self::SetControlType);
    r.Property(u"PictureMasks", &Self::GetPictureMasks, &Self::SetPictureMasks);
    // Declared without a default: always stored.
    r.Property(u"ValidateWithMask", &Self::GetValidateWithMask, &Self::SetValidateWithMask).NoDefault();
    r.Property(u"OnFilter", &Self::GetOnFilter, &Self::SetOnFilter);
    r.Event(u"OnInvalidValue", &Self::OnInvalidValue);
    r.Property(u"FieldInfo", &Self::GetFieldInfo).Stored(false);
}

TkxClientDataSet::TkxClientDataSet(TComponent* AOwner)
    : TClientDataSet(AOwner), FControlType(std::make_unique<TStringList>()),
      FPictureMasks(std::make_unique<TStringList>()), FFieldInfo(std::make_unique<TStringList>()),
      FFilterParam(std::make_unique<TParam>(nullptr)) {}

// The record filter may call back while the dataset closes.
TkxClientDataSet::~TkxClientDataSet() { SetActive(false); }

void TkxClientDataSet::SetOnFilter(const TFilterRecordEvent& Value) {
    FOnFilter = Value;
    SetOnFilterRecord(Value);
}

TStrings* TkxClientDataSet::GetFieldInfo() const {
    return GetComponentState().Contains(csDesigning) ? nullptr : FFieldInfo.get();
}

Boolean TkxClientDataSet::IsSequenced() const { return FOnFilter ? false : TClientDataSet::IsSequenced(); }

// The inherited step runs first, so the masks test the values it leaves behind.
void TkxClientDataSet::DoBeforePost() {
    TClientDataSet::DoBeforePost();
    if (FValidateWithMask) kxValidatePictureFields(this, OnInvalidValue);
}

TParam* TkxClientDataSet::kxFilterField(const String& AFieldName) {
    TField* f = FieldByName(AFieldName);
    TParam* p = FFilterParam.get();
    if (kxisNonPhysicalField(f)) {
        // The lambda calls back into this method, which overwrites p, so p takes the found field's
        // type and value only after the search.
        f = kxDataSet_GetFilterLookupField(this, f, [this](const String& n) { return kxFilterField(n); });
        if (!f) return p;
    }
    p->SetDataType(f->GetDataType());
    p->SetValue(f->GetAsVariant());
    return p;
}

// Ties the dataset to the class group of TControl, so that class registration treats it as part of
// the same framework.
VELMORA_INITIALIZATION(kxclient, 10060) {
    StartClassGroup(TControl::StaticClass());
    ActivateClassGroup(TControl::StaticClass());
    GroupDescendentsWith(TkxClientDataSet::StaticClass(), TControl::StaticClass());
}

} // namespace velmora
