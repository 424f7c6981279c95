/*
 * Keeps the class table as one process-wide map from class id to program ids and creator, guarded
 * by a mutex. Register replaces any entry with the same id. ClsidFromProgId resolves braced id
 * text or a program id. GetClassObject wraps the class's creator in a new factory, through which
 * CoCreateInstance makes the object.
 */
#include "platform/com/ClassTable.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/AsciiCase.h"

namespace class_table {

namespace {

struct Entry {
    std::vector<std::string> progIds;
    Creator creator;
};

struct Table {
    std::mutex lock;
    std::map<CLSID, Entry> classes;
};

Table& TheTable()
{
    // A function-local static is built on first use, so registrations made while other statics
    // initialize still find it.
    static Table table;
    return table;
}

// The factory that the table hands out for one of its classes.
class CTableFactory : public ComObject<IClassFactory> {
public:
    explicit CTableFactory(Creator creator) : creator_(std::move(creator)) {}
    HRESULT CreateInstance(IUnknown*, const IID& iid, void** object) override
    {
        return creator_(iid, object);
    }
    // Nothing to lock: the factory holds its own copy of the creator.
    HRESULT LockServer(bool) override { return S_OK; }

private:
    Creator creator_;
};

}  // namespace

void Register(const CLSID& clsid, std::vector<std::string> progIds, Creator creator)
{
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    table.classes[clsid] = Entry{std::move(progIds), std::move(creator)};
}

void Unregister(const CLSID& clsid)
{
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    table.classes.erase(clsid);
}

HRESULT ClsidFromProgId(std::string_view progId, CLSID* clsid)
{
    if (!clsid) return E_POINTER;
    // Text that parses as a class id is taken as it is, without checking that the table has it.
    if (auto parsed = Guid::parse(progId)) {
        *clsid = *parsed;
        return S_OK;
    }
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    // Scans entries in class-id order, so when two classes share a program id the one with the
    // smaller id wins.
    for (const auto& [id, entry] : table.classes) {
        for (const std::string& name : entry.progIds) {
            if (AsciiCase::equalIgnoringCase(name, progId)) {
                *clsid = id;
                return S_OK;
            }
        }
    }
    return error_info::Fail(CO_E_CLASSSTRING, "Invalid class string: " + std::string(progId));
}

HRESULT GetClassObject(const CLSID& clsid, const IID& iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    Creator creator;
    {
        Table& table = TheTable();
        std::lock_guard guard(table.lock);
        auto found = table.classes.find(clsid);
        if (found == table.classes.end()) return REGDB_E_CLASSNOTREG;
        // The creator is copied out so the lock is released before it runs; a creator that calls
        // Register or GetClassObject would otherwise deadlock on the non-recursive mutex.
        creator = found->second.creator;
    }
    auto factory = MakeObject<CTableFactory>(std::move(creator));
    return factory->QueryInterface(iid, object);
}

}  // namespace class_table

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, std::uint32_t, const IID& iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    ComPtr<IClassFactory> factory;
    HRESULT hr = class_table::GetClassObject(clsid, IClassFactory::iid, factory.putVoid());
    // Any failure, REGDB_E_CLASSNOTREG or the factory's own QueryInterface failure, is reported
    // with this description.
    if (FAILED(hr)) return error_info::Fail(hr, "Class not registered: " + clsid.toString());
    return factory->CreateInstance(outer, iid, object);
}
