#include "examples/customers/customerdata.h"

#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/unicode.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef VELMORA_CUSTOMERS_DATA
#define VELMORA_CUSTOMERS_DATA "."
#endif

namespace velmora {

void DefineCountries(TClientDataSet* DataSet) {
    TFieldDefs* defs = DataSet->GetFieldDefs();
    defs->Clear();
    defs->Add(u"Code", ftString, 2, true);
    defs->Add(u"Name", ftString, 30);
}

void DefineCustomers(TClientDataSet* DataSet) {
    TFieldDefs* defs = DataSet->GetFieldDefs();
    defs->Clear();
    defs->Add(u"CustNo", ftInteger, 0, true);
    defs->Add(u"Company", ftString, 40, true);
    defs->Add(u"Contact", ftString, 30);
    defs->Add(u"Country", ftString, 2);
    defs->Add(u"Phone", ftString, 20);
    defs->Add(u"CreditLimit", ftCurrency);
    defs->Add(u"Discount", ftFloat);
    defs->Add(u"Since", ftDate);
    defs->Add(u"CallAfter", ftTime);
    defs->Add(u"Active", ftBoolean);
    defs->Add(u"Notes", ftMemo);
    defs->Add(u"Logo", ftGraphic);
}

void DefineOrders(TClientDataSet* DataSet) {
    TFieldDefs* defs = DataSet->GetFieldDefs();
    defs->Clear();
    defs->Add(u"OrderNo", ftInteger, 0, true);
    defs->Add(u"CustNo", ftInteger, 0, true);
    defs->Add(u"SaleDate", ftDate);
    defs->Add(u"Items", ftInteger);
    defs->Add(u"Amount", ftCurrency);
    defs->Add(u"Weight", ftFloat);
    defs->Add(u"Paid", ftBoolean);
}

String ShippedDataFolder() { return Utf8ToString(VELMORA_CUSTOMERS_DATA); }

String UserDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : ".") / ".local" / "share";
    }
    return Utf8ToString((base / "velmora" / "customers").string());
}

namespace {

// Persistent fields from the definitions, so that a lookup field can join
// them before the file is read.
void CreateFieldsFromDefs(TClientDataSet* DataSet) {
    TFieldDefs* defs = DataSet->GetFieldDefs();
    for (Integer i = 0; i < defs->GetCount(); ++i) defs->GetItems(i)->CreateField(DataSet);
}

} // namespace

TCustomerData::TCustomerData(TComponent* AOwner, const String& ShippedFolder, const String& UserFolder)
    : TComponent(AOwner), FUserFolder(UserFolder) {
    CopyShippedFiles(ShippedFolder);

    FCountries = new TClientDataSet(this);
    FCountries->LoadFromFile(UserFile(kCountriesFile));
    FCountries->SetIndexFieldNames(u"Code");
    FCountries->SetReadOnly(true);

    FCustomers = new TClientDataSet(this);
    DefineCustomers(FCustomers);
    CreateFieldsFromDefs(FCustomers);
    auto* countryName = new TStringField(FCustomers);
    countryName->SetFieldName(u"CountryName");
    countryName->SetSize(30);
    countryName->SetFieldKind(fkLookup);
    countryName->SetLookupDataSet(FCountries);
    countryName->SetKeyFields(u"Country");
    countryName->SetLookupKeyFields(u"Code");
    countryName->SetLookupResultField(u"Name");
    countryName->SetDataSet(FCustomers);
    FCustomers->LoadFromFile(UserFile(kCustomersFile));
    FCustomers->SetIndexFieldNames(u"CustNo");
    FCustomersSource = new TDataSource(this);
    FCustomersSource->SetDataSet(FCustomers);

    FCustomerOrders = new TClientDataSet(this);
    FCustomerOrders->LoadFromFile(UserFile(kOrdersFile));
    FCustomerOrders->SetIndexFieldNames(u"CustNo;OrderNo");
    FCustomerOrders->SetMasterSource(FCustomersSource);
    FCustomerOrders->SetMasterFields(u"CustNo");
    FCustomerOrders->SetReadOnly(true);
    FCustomerOrdersSource = new TDataSource(this);
    FCustomerOrdersSource->SetDataSet(FCustomerOrders);

    FOrders = new TClientDataSet(this);
    FOrders->LoadFromFile(UserFile(kOrdersFile));
    FOrders->SetIndexFieldNames(u"OrderNo");
    FOrders->SetReadOnly(true);
    FOrdersSource = new TDataSource(this);
    FOrdersSource->SetDataSet(FOrders);
}

String TCustomerData::UserFile(const Char* Name) const { return FUserFolder + u"/" + Name; }

void TCustomerData::CopyShippedFiles(const String& ShippedFolder) {
    const std::filesystem::path folder(StringToUtf8(FUserFolder));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw EFCreateError(u"Cannot create the data folder " + FUserFolder + u": " + Utf8ToString(error.message()));
    for (const Char* name : {kCountriesFile, kCustomersFile, kOrdersFile}) {
        const std::filesystem::path target = folder / StringToUtf8(name);
        if (std::filesystem::exists(target)) continue;
        const std::filesystem::path source = std::filesystem::path(StringToUtf8(ShippedFolder)) / StringToUtf8(name);
        std::filesystem::copy_file(source, target, error);
        if (error)
            throw EFOpenError(u"Cannot copy " + Utf8ToString(source.string()) + u" into " + FUserFolder + u": " +
                              Utf8ToString(error.message()));
    }
}

void TCustomerData::Save() {
    FCustomers->CheckBrowseMode();
    const String target = UserFile(kCustomersFile);
    const String fresh = target + u".new";
    try {
        FCustomers->SaveToFile(fresh);
    } catch (...) {
        DeleteFile(fresh);
        throw;
    }
    // Replaces the copy in one step (RenameFile refuses to overwrite).
    std::error_code error;
    std::filesystem::rename(StringToUtf8(fresh), StringToUtf8(target), error);
    if (error) {
        DeleteFile(fresh);
        throw EWriteError(u"Cannot replace " + target + u": " + Utf8ToString(error.message()));
    }
}

} // namespace velmora
