/*
 * Tests that ComponentActivator creates classes by class id or ProgID from the component libraries
 * entered in a temporary registry. It loads each library on first use and unloads it only once no
 * object, factory or lock from it remains. Each way creation can fail gives a specific HRESULT and
 * error text. Every test starts with the test server registered but not loaded. IsLoaded asks the
 * dynamic loader without loading anything, so assertions see the activator's own load state. The
 * formcore tests register that library mid-test and check that its objects, including ones
 * outliving their creator, keep it in memory.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/expr/IVQXPathEvaluator.h"
#include "engine/expr/IXFormsSchemaCache.h"
#include "engine/model/IMDGraph.h"
#include "host/components/ComponentActivator.h"
#include "host/components/ComponentLoader.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/Registry.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "tests/host/components/TestServerObject.h"
#include "tests/platform/os/registry/TemporaryRegistry.h"

namespace {

// Full paths, resolved once; IsLoaded, Register and the cases below all use these same strings.
const std::string kTestServer = component_loader::LibraryPath("libvqtestserver.so");
const std::string kFormcore = component_loader::LibraryPath("libformcore.so");

bool IsLoaded(const std::string& path)
{
    // RTLD_NOLOAD makes dlopen return a handle only if the library is already mapped, without
    // loading it. The handle raises the reference count, so it is closed at once to leave the
    // count as it was.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

void Register(const std::string& path)
{
    std::unique_ptr<ComponentLibrary> library;
    // An ASSERT failing inside a void helper returns only from the helper, not from the calling
    // test; gtest still marks the test failed.
    ASSERT_EQ(ComponentLibrary::Open(path, &library), S_OK) << error_info::Take();
    ASSERT_EQ(library->registerServer(), S_OK) << error_info::Take();
}

void SetDefault(const std::string& keyPath, const RegistryValue& value)
{
    RegistryKey key;
    // Writes the unnamed default value of a ClassesRoot key, creating the key path if needed; used
    // below to plant malformed registrations.
    ASSERT_EQ(Registry::Process().root(RegistryRoot::ClassesRoot).create(keyPath, &key), S_OK);
    ASSERT_EQ(key.setValue("", value), S_OK);
}

// Each test gets a fresh TemporaryRegistry and activator. registry_ is declared first, so it is
// constructed before activator_ and destroyed after it.
class ComponentActivatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Members are constructed before SetUp runs, so this registration goes into the temporary
        // registry. SetUp checks that closing the ComponentLibrary again leaves the server
        // unmapped.
        Register(kTestServer);
        ASSERT_FALSE(IsLoaded(kTestServer)) << "registration leaves the library unloaded";
    }

    TemporaryRegistry registry_;
    ComponentActivator activator_;
};

TEST_F(ComponentActivatorTest, CreatesRegisteredClassesFromTheirLibrary)
{
    // The same class reached by braced class id, by versioned ProgID, and by the
    // version-independent ProgID in other letter case, so name lookup ignores case.
    for (const char* name :
         {"{7E57E001-0000-4000-8000-000000000002}", "vqtest.ServerObject.1", "VQTEST.serverobject"}) {
        ComPtr<ITestServerObject> object;
        ASSERT_EQ(activator_.createInstance(name, object), S_OK) << name << ": " << error_info::Take();
        EXPECT_EQ(object->answer(), 42) << name;
    }
    ComPtr<ITestServerObject> object;
    // This overload takes a CLSID, an interface id and a void**, so no name is turned into a class
    // id.
    EXPECT_EQ(activator_.createInstance(CLSID_TestServerObject, ITestServerObject::iid, object.putVoid()),
              S_OK);
    EXPECT_EQ(object->answer(), 42);
    EXPECT_TRUE(IsLoaded(kTestServer));
}

TEST_F(ComponentActivatorTest, UnloadsALibraryOnlyOnceItsObjectsAreGone)
{
    ComPtr<ITestServerObject> first, second;
    ASSERT_EQ(activator_.createInstance(kTestServerProgId, first), S_OK) << error_info::Take();
    ASSERT_EQ(activator_.createInstance(kTestServerProgId, second), S_OK) << error_info::Take();

    // Two live objects keep the library in use, so the sweep unloads nothing and returns 0.
    EXPECT_EQ(activator_.unloadUnusedLibraries(), 0u);
    first.reset();
    EXPECT_EQ(activator_.unloadUnusedLibraries(), 0u);
    EXPECT_TRUE(IsLoaded(kTestServer));
    EXPECT_EQ(second->answer(), 42);

    second.reset();
    // The return value counts libraries unloaded by this sweep: here only the test server.
    EXPECT_EQ(activator_.unloadUnusedLibraries(), 1u);
    EXPECT_FALSE(IsLoaded(kTestServer));

    // After unloading, createInstance loads the library again instead of failing.
    ASSERT_EQ(activator_.createInstance(kTestServerProgId, first), S_OK) << "loads again on demand";
    EXPECT_EQ(first->answer(), 42);
}

TEST_F(ComponentActivatorTest, TheLibraryCountsItsObjectsFactoriesAndLocks)
{
    std::unique_ptr<ComponentLibrary> library;
    ASSERT_EQ(ComponentLibrary::Open(kTestServer, &library), S_OK);
    ComPtr<IClassFactory> factory;
    ComPtr<ITestServerObject> object;
    // Each step changes what is held and then checks canUnloadNow: S_OK only when no factory,
    // object or lock is outstanding, S_FALSE otherwise.
    const struct {
        const char* step;
        std::function<void()> action;
        HRESULT canUnload;
    } steps[]{
        {"nothing made yet", [] {}, S_OK},
        {"a factory is held",
         [&] { library->getClassObject(CLSID_TestServerObject, IClassFactory::iid, factory.putVoid()); },
         S_FALSE},
        {"an object is made",
         [&] { factory->CreateInstance(nullptr, ITestServerObject::iid, object.putVoid()); }, S_FALSE},
        {"only the object is held", [&] { factory.reset(); }, S_FALSE},
        {"nothing is held", [&] { object.reset(); }, S_OK},
        {"a lock is held",
         [&] {
             library->getClassObject(CLSID_TestServerObject, IClassFactory::iid, factory.putVoid());
             // LockServer(true) keeps the library in use even after the factory pointer is
             // dropped.
             factory->LockServer(true);
             factory.reset();
         },
         S_FALSE},
        {"the lock is given back",
         [&] {
             // A newly fetched factory can give back the lock taken through the earlier one.
             library->getClassObject(CLSID_TestServerObject, IClassFactory::iid, factory.putVoid());
             factory->LockServer(false);
             factory.reset();
         },
         S_OK},
    };
    for (const auto& step : steps) {
        step.action();
        EXPECT_EQ(library->canUnloadNow(), step.canUnload) << step.step;
    }
    // object was reset in the fifth step and stays null through the lock steps.
    EXPECT_EQ(object, nullptr);
}

TEST_F(ComponentActivatorTest, ClassesOfTheClassTableNeedNoRegistry)
{
    ComPtr<IXMLDOMDocument> document;
    // This ProgID comes from the built-in class table, so it needs no registry entry and loads no
    // library; the sweep therefore returns 0.
    EXPECT_EQ(activator_.createInstance("Msxml2.DOMDocument.4.0", document), S_OK) << error_info::Take();
    EXPECT_NE(document, nullptr);
    EXPECT_EQ(activator_.unloadUnusedLibraries(), 0u);
}

TEST_F(ComponentActivatorTest, SaysWhyAClassCannotBeCreated)
{
    // Four class ids whose InprocServer32 default goes wrong in a different way: a path to no
    // file, a library without DllGetClassObject, the test server, which does not serve this class
    // id, and a DWORD instead of a path.
    SetDefault("CLSID\\{7E57E001-0000-4000-8000-0000000000A1}\\InprocServer32",
               RegistryValue::String(registry_.folder() + "/libnone.so"));
    SetDefault("CLSID\\{7E57E001-0000-4000-8000-0000000000A2}\\InprocServer32",
               RegistryValue::String(component_loader::LibraryPath("libvqplatform.so")));
    SetDefault("CLSID\\{7E57E001-0000-4000-8000-0000000000A3}\\InprocServer32",
               RegistryValue::String(kTestServer));
    SetDefault("CLSID\\{7E57E001-0000-4000-8000-0000000000A4}\\InprocServer32", RegistryValue::Dword(1));
    // A ProgID whose CLSID default is not a class id string, so it fails like an unknown name.
    SetDefault("vqtest.Broken\\CLSID", RegistryValue::String("not a class id"));
    const struct {
        const char* name;
        HRESULT result;
        std::string reason;
    } cases[]{
        {"vqtest.Nothing", CO_E_CLASSSTRING, "Invalid class string: vqtest.Nothing"},
        {"{7E57E001-0000-4000-8000-0000000000FF}", REGDB_E_CLASSNOTREG,
         "Class not registered: {7E57E001-0000-4000-8000-0000000000FF}"},
        {"{7E57E001-0000-4000-8000-0000000000A1}", E_FAIL,
         "Cannot load " + registry_.folder() + "/libnone.so"},
        {"{7E57E001-0000-4000-8000-0000000000A2}", E_FAIL, "has no entry point DllGetClassObject"},
        {"{7E57E001-0000-4000-8000-0000000000A3}", CLASS_E_CLASSNOTAVAILABLE,
         "serves no class {7E57E001-0000-4000-8000-0000000000A3}"},
        {"{7E57E001-0000-4000-8000-0000000000A4}", REGDB_E_CLASSNOTREG, "is not text"},
        {"vqtest.Broken", CO_E_CLASSSTRING, "holds \"not a class id\", which is not a class id"},
    };
    for (const auto& test : cases) {
        ComPtr<IUnknown> object;
        EXPECT_EQ(activator_.createInstance(test.name, object), test.result) << test.name;
        // The reason is taken after every case, so each case checks only the text its own failure
        // recorded.
        std::string reason = error_info::Take();
        EXPECT_NE(reason.find(test.reason), std::string::npos) << test.name << ": " << reason;
        EXPECT_EQ(object, nullptr);
    }
    // The A3 case loaded the test server before failing. A sweep returning 0 with the library
    // unmapped shows the failed attempt did not keep it loaded.
    EXPECT_EQ(activator_.unloadUnusedLibraries(), 0u) << "no library stays loaded after a failure";
    EXPECT_FALSE(IsLoaded(kTestServer));
}

TEST_F(ComponentActivatorTest, CreatesEachFormcoreClassOnceItIsRegistered)
{
    ComPtr<IUnknown> object;
    // Before formcore is registered its ProgID is unknown. Clear then drops that error so later
    // Take calls report only new failures.
    EXPECT_EQ(activator_.createInstance(kVQXPathEvaluatorProgId, object), CO_E_CLASSSTRING)
        << "not yet registered";
    error_info::Clear();
    Register(kFormcore);
    ASSERT_FALSE(IsLoaded(kFormcore));

    ComPtr<IVQXPathEvaluator> evaluator;
    ASSERT_EQ(activator_.createInstance(kVQXPathEvaluatorProgId, evaluator), S_OK) << error_info::Take();
    ComPtr<IVQXPathExpression> expression;
    EXPECT_EQ(evaluator->createExpression(BStr("1 + 2"), nullptr, NUMBER_TYPE, expression.put()), S_OK)
        << error_info::Take();
    ComPtr<IXFormsSchemaCache> schemas;
    EXPECT_EQ(activator_.createInstance(kXFormsSchemaCacheProgId, schemas), S_OK) << error_info::Take();
    ComPtr<IMDGraph> graph;
    // MDGraph is reached through its versioned ProgID, made by appending .1.
    EXPECT_EQ(activator_.createInstance(std::string(kMDGraphProgId) + ".1", graph), S_OK)
        << error_info::Take();
    EXPECT_TRUE(IsLoaded(kFormcore));

    // Four live formcore objects hold the library in use.
    EXPECT_EQ(activator_.unloadUnusedLibraries(), 0u);
    expression.reset();
    evaluator.reset();
    schemas.reset();
    graph.reset();
    // With all four released, exactly one library, formcore, is unloaded.
    EXPECT_EQ(activator_.unloadUnusedLibraries(), 1u);
    EXPECT_FALSE(IsLoaded(kFormcore));
}

TEST_F(ComponentActivatorTest, AnExpressionKeptAfterItsEvaluatorKeepsFormcoreLoaded)
{
    Register(kFormcore);
    ComPtr<IVQXPathExpression> expression;
    {
        ComPtr<IVQXPathEvaluator> evaluator;
        ASSERT_EQ(activator_.createInstance(kVQXPathEvaluatorProgId, evaluator), S_OK) << error_info::Take();
        ASSERT_EQ(evaluator->createExpression(BStr("2 * 21"), nullptr, NUMBER_TYPE, expression.put()), S_OK)
            << error_info::Take();
    }
    // The evaluator went out of scope at the end of the block. The expression it created still
    // counts as a live formcore object, so nothing unloads.
    EXPECT_EQ(activator_.unloadUnusedLibraries(), 0u) << "the expression still needs the library's code";
    ASSERT_TRUE(IsLoaded(kFormcore));
    expression.reset();
    EXPECT_EQ(activator_.unloadUnusedLibraries(), 1u);
}

}  // namespace
