/*
 * Keeps countries, customers and orders in a per-user folder and serves them either from packet
 * files in client datasets or from the tables of one SQLite file. The constructor first fills the
 * folder with what is missing, then opens the datasets, then links them. Both ways of opening set
 * the same five dataset pointers, so the code that uses them need not know the store. Customers is
 * the master whose data source drives the per-customer orders. With packets, changes stay in
 * memory until they are saved; with the database, saving only posts pending edits.
 */
#include "examples/customers/customerdata.h"

#include "datasets/kxquery.h"
#include "datasets/kxtable.h"
#include "platform/data/field.h"
#include "platform/dbengine/dbtables.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/unicode.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef VELMORA_CUSTOMERS_DATA
// Without a build setting the shipped folder is ".", which is relative to the working directory of
// the process.
#define VELMORA_CUSTOMERS_DATA "."
#endif

namespace velmora {

void DefineCountries(TDataSet* DataSet) {
    TFieldDefs* defs = DataSet->GetFieldDefs();
    defs->Clear();
    defs->Add(u"Code", ftString, 2, true);
    defs->Add(u"Name", ftString, 30);
}

// The customers' persistent fields are made from this list before the records are read, so it has
// to agree with the stored columns. Country keeps the type and size of the countries' Code, since
// the lookup compares the two. The 0 after ftInteger is only there to reach the required flag.
void DefineCustomers(TDataSet* DataSet) {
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
    defs->Add(u"Notes", ftBlob);
    defs->Add(u"Logo", ftGraphic);
}

void DefineOrders(TDataSet* DataSet) {
    TFieldDefs* defs = DataSet->GetFieldDefs();
    defs->Clear();
    defs->Add(u"OrderNo", ftInteger, 0, true);
    defs->Add(u"CustNo", ftInteger, 0, true);
    defs->Add(u"SaleDate", ftDate);
    defs->Add(u"Items", ftInteger);
    defs->Add(u"Amount", ftCurrency);
    defs->Add(u"Weight", ftFloat);
    defs->Add(u"Paid", ftBoolean);
    defs->Add(u"Tracking", ftString, 60);
    defs->Add(u"ShipDate", ftDateTime);
}

String ShippedDataFolder() { return Utf8ToString(VELMORA_CUSTOMERS_DATA); }

// An empty variable counts as unset. XDG_DATA_HOME=/data gives /data/velmora/customers; without it
// HOME=/home/u gives /home/u/.local/share/velmora/customers; with neither, the path starts at the
// working directory. Only the name is built here, the folder is created later.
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
void CreateFieldsFromDefs(TDataSet* DataSet) {
    TFieldDefs* defs = DataSet->GetFieldDefs();
    // A dataset that has persistent fields makes no default ones when it opens, so a column
    // missing from the definitions would have no field.
    for (Integer i = 0; i < defs->GetCount(); ++i) defs->GetItems(i)->CreateField(DataSet);
}

// The country's name beside its code, looked up in the countries.
void AddCountryName(TDataSet* Customers, TDataSet* Countries) {
    auto* countryName = new TStringField(Customers);
    countryName->SetFieldName(u"CountryName");
    // The same length as Name in the countries' definitions.
    countryName->SetSize(30);
    countryName->SetFieldKind(fkLookup);
    countryName->SetLookupDataSet(Countries);
    // The customer's Country is searched for in Code and the Name of that row becomes the value;
    // nothing is stored in the customers for it.
    countryName->SetKeyFields(u"Country");
    countryName->SetLookupKeyFields(u"Code");
    countryName->SetLookupResultField(u"Name");
    // Attached last, once the field is fully described, and while the dataset is still closed.
    countryName->SetDataSet(Customers);
}

struct TTableShape {
    const Char* File;
    const Char* Table;
    const Char* Key;
    const Char* SecondIndexFields; // empty: none
};

// The table names must match those OpenDatabase opens. Orders gets a second index because it is
// read in two orders: by number for the full list, and by customer, then number, for the master
// link.
constexpr TTableShape kTables[] = {
    {kCountriesFile, u"Countries", u"Code", u""},
    {kCustomersFile, u"Customers", u"CustNo", u""},
    {kOrdersFile, u"Orders", u"OrderNo", u"CustNo;OrderNo"},
};

// The pack's table: the controls find its settings lists and services by
// name.
TkxTable* NewTable(TComponent* Owner, const String& DatabaseFile, const Char* Name) {
    // The owner frees the table. It is returned closed, so the caller can still set definitions,
    // indexes or read-only before opening it.
    auto* table = new TkxTable(Owner);
    table->SetDatabaseName(DatabaseFile);
    table->SetTableName(Name);
    return table;
}

} // namespace

TCustomerData::TCustomerData(TComponent* AOwner, const String& ShippedFolder, const String& UserFolder,
                             TCustomerStore Store)
    : TComponent(AOwner), FUserFolder(UserFolder), FStore(Store) {
    if (Store == csSQLite) {
        BuildDatabase(ShippedFolder);
        OpenDatabase();
    } else {
        CopyShippedFiles(ShippedFolder);
        OpenPackets();
    }
    LinkDataSets();
}

void TCustomerData::OpenPackets() {
    // Countries come first because the customers' lookup field refers to them.
    auto* countries = new TClientDataSet(this);
    FCountries = countries;
    countries->LoadFromFile(UserFile(kCountriesFile));
    countries->SetIndexFieldNames(u"Code");
    countries->SetReadOnly(true);

    auto* customers = new TClientDataSet(this);
    FCustomers = customers;
    DefineCustomers(customers);
    CreateFieldsFromDefs(customers);
    AddCountryName(customers, countries);
    customers->LoadFromFile(UserFile(kCustomersFile));
    customers->SetIndexFieldNames(u"CustNo");

    auto* customerOrders = new TClientDataSet(this);
    FCustomerOrders = customerOrders;
    customerOrders->LoadFromFile(UserFile(kOrdersFile));
    // The index has to begin with CustNo, the field the master link filters on; OrderNo then sorts
    // the orders within one customer.
    customerOrders->SetIndexFieldNames(u"CustNo;OrderNo");
    customerOrders->SetReadOnly(true);

    // The second dataset of a file takes the records the first read.
    auto* orders = new TClientDataSet(this);
    FOrders = orders;
    // No master link is set yet, so customerOrders still shows the orders of all customers here.
    orders->LoadFromDataSet(customerOrders);
    orders->SetIndexFieldNames(u"OrderNo");

    auto* customerList = new TClientDataSet(this);
    FCustomerList = customerList;
    customerList->LoadFromDataSet(customers);
    customerList->SetIndexFieldNames(u"CustNo");
    customerList->SetReadOnly(true);
}

// Copies the shipped packets into a new database file, then renames it over
// the target, so that a build that fails half way leaves no database a later
// start would take for complete.
void TCustomerData::BuildDatabase(const String& ShippedFolder) {
    const String target = UserFile(kDatabaseFile);
    // The target gets its name only through the final rename, so a file found here was built
    // completely and is kept with the user's changes.
    if (FileExists(target)) return;
    std::error_code error;
    std::filesystem::create_directories(StringToUtf8(FUserFolder), error);
    if (error)
        throw EFCreateError(u"Cannot create the data folder " + FUserFolder + u": " + Utf8ToString(error.message()));
    const String fresh = target + u".new";
    // Removes what an interrupted build may have left, so the tables are created in an empty file.
    DeleteFile(fresh);
    try {
        // Owns the packets and tables of the build. When something throws, it is destroyed before
        // the handler below runs, so they are gone before the connections are dropped and the file
        // is deleted.
        TComponent scratch(nullptr);
        TDatabase* database = Session()->OpenDatabase(fresh);
        for (const TTableShape& shape : kTables) {
            auto* source = new TClientDataSet(&scratch);
            source->LoadFromFile(ShippedFolder + u"/" + shape.File);
            TTable* table = NewTable(&scratch, fresh, shape.Table);
            // The columns come from the packet itself, not from the Define functions.
            table->GetFieldDefs()->Assign(source->GetFieldDefs());
            table->GetIndexDefs()->Add(u"", shape.Key, TIndexOptions{ixPrimary, ixUnique});
            if (*shape.SecondIndexFields)
                table->GetIndexDefs()->Add(u"ByCustomer", shape.SecondIndexFields, TIndexOptions{});
            table->CreateTable();
            table->Open();
            // One transaction for each table spares SQLite a separate commit for every posted row.
            database->StartTransaction();
            try {
                for (source->First(); !source->GetEof(); source->Next()) {
                    table->Append();
                    for (Integer i = 0; i < source->GetFieldCount(); ++i) {
                        TField* from = source->GetFields()->GetFields(i);
                        // Fields are matched by name, so their order in the two datasets does not
                        // matter.
                        table->FieldByName(from->GetFieldName())->Assign(from);
                    }
                    table->Post();
                }
                database->Commit();
            } catch (...) {
                // A failed Commit may already have ended the transaction, hence the check before
                // rolling back.
                if (database->GetInTransaction()) database->Rollback();
                throw;
            }
            table->Close();
        }
        Session()->CloseDatabase(database);
        // The connections go before the rename, so that none is left on the file under its
        // temporary name.
        Session()->DropConnections();
    } catch (...) {
        Session()->DropConnections();
        DeleteFile(fresh);
        throw;
    }
    std::filesystem::rename(StringToUtf8(fresh), StringToUtf8(target), error);
    if (error) {
        DeleteFile(fresh);
        throw EWriteError(u"Cannot replace " + target + u": " + Utf8ToString(error.message()));
    }
}

void TCustomerData::OpenDatabase() {
    const String file = UserFile(kDatabaseFile);
    TkxTable* countries = NewTable(this, file, u"Countries");
    FCountries = countries;
    countries->SetIndexFieldNames(u"Code");
    countries->SetReadOnly(true);
    countries->Open();

    TkxTable* customers = NewTable(this, file, u"Customers");
    FCustomers = customers;
    // As with the packets, the fields and the lookup must exist before the table is opened.
    DefineCustomers(customers);
    CreateFieldsFromDefs(customers);
    AddCountryName(customers, countries);
    customers->SetIndexFieldNames(u"CustNo");
    customers->Open();

    TkxTable* customerOrders = NewTable(this, file, u"Orders");
    FCustomerOrders = customerOrders;
    customerOrders->SetIndexFieldNames(u"CustNo;OrderNo");
    customerOrders->SetReadOnly(true);
    customerOrders->Open();

    TkxTable* orders = NewTable(this, file, u"Orders");
    FOrders = orders;
    orders->SetIndexFieldNames(u"OrderNo");
    orders->Open();

    // The orders' lookup list is an answer of its own, read only.
    auto* customerList = new TkxQuery(this);
    FCustomerList = customerList;
    customerList->SetDatabaseName(file);
    customerList->GetSQL()->SetText(u"SELECT * FROM Customers ORDER BY CustNo");
    customerList->Open();
}

void TCustomerData::LinkDataSets() {
    FCustomersSource = new TDataSource(this);
    FCustomersSource->SetDataSet(FCustomers);
    // The master properties belong to the concrete classes, not to TDataSet, so the store's type
    // decides the branch. With the customers on CustNo 7, the detail dataset then shows only
    // orders whose CustNo is 7, and follows as the current customer changes.
    if (auto* packets = dynamic_cast<TClientDataSet*>(FCustomerOrders)) {
        packets->SetMasterSource(FCustomersSource);
        packets->SetMasterFields(u"CustNo");
    } else if (auto* table = dynamic_cast<TTable*>(FCustomerOrders)) {
        table->SetMasterSource(FCustomersSource);
        table->SetMasterFields(u"CustNo");
    }
    FCustomerOrdersSource = new TDataSource(this);
    FCustomerOrdersSource->SetDataSet(FCustomerOrders);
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
        // Decided file by file: saved copies are left alone, and a single missing one is fetched
        // again from the shipped folder.
        if (std::filesystem::exists(target)) continue;
        const std::filesystem::path source = std::filesystem::path(StringToUtf8(ShippedFolder)) / StringToUtf8(name);
        std::filesystem::copy_file(source, target, error);
        if (error)
            throw EFOpenError(u"Cannot copy " + Utf8ToString(source.string()) + u" into " + FUserFolder + u": " +
                              Utf8ToString(error.message()));
    }
}

void TCustomerData::Save() {
    // Both datasets leave edit mode before a file is written, so a post that raises leaves both
    // files untouched.
    FCustomers->CheckBrowseMode();
    FOrders->CheckBrowseMode();
    if (FStore == csSQLite) return;
    SaveCopy(FCustomers, kCustomersFile);
    SaveCopy(FOrders, kOrdersFile);
}

void TCustomerData::SaveCopy(TDataSet* DataSet, const Char* FileName) {
    const String target = UserFile(FileName);
    const String fresh = target + u".new";
    try {
        // The cast holds because Save returns early for the database store, and OpenPackets
        // creates these datasets as TClientDataSet.
        static_cast<TClientDataSet*>(DataSet)->SaveToFile(fresh);
    } catch (...) {
        DeleteFile(fresh);
        throw;
    }
    // Replaces the copy in one step (RenameFile refuses to overwrite).
    std::error_code error;
    // The new file lies in the same folder as the target, so the rename stays within one directory
    // and needs no copying.
    std::filesystem::rename(StringToUtf8(fresh), StringToUtf8(target), error);
    if (error) {
        DeleteFile(fresh);
        throw EWriteError(u"Cannot replace " + target + u": " + Utf8ToString(error.message()));
    }
}

} // namespace velmora
