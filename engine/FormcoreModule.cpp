// The classes formcore serves as an in-process component library. Its entry
// points, object counts and registration come from common/; its registry
// script is resources/RegistryScript.txt.
#include "common/ServedClass.h"
#include "common/ServerObject.h"
#include "engine/errors/CWindowCommunication.h"
#include "engine/expr/CVQXPathEvaluator.h"
#include "engine/expr/CXFormsSchemaCache.h"
#include "engine/framework/CElementFactory.h"
#include "engine/framework/CEventListenerElement.h"
#include "engine/model/CBind.h"
#include "engine/model/CInstance.h"
#include "engine/model/CMDGraph.h"
#include "engine/model/CModel.h"

namespace {

constexpr ServedClass kFormcoreClasses[] = {
    {CLSID_VQXPathEvaluator, &ServerObject<CVQXPathEvaluator>::Create},
    {CLSID_XFormsSchemaCache, &ServerObject<CXFormsSchemaCache>::Create},
    {CLSID_MDGraph, &ServerObject<CMDGraph>::Create},
    {CLSID_ElementFactory, &ServerObject<CElementFactory>::Create},
    {CLSID_Model, &ServerObject<CModel>::Create},
    {CLSID_EventListenerElement, &ServerObject<CEventListenerElement>::Create},
    {CLSID_Instance, &ServerObject<CInstance>::Create},
    {CLSID_Bind, &ServerObject<CBind>::Create},
    {CLSID_WindowCommunication, &ServerObject<CWindowCommunication>::Create},
};

}  // namespace

std::span<const ServedClass> ServedClasses()
{
    return kFormcoreClasses;
}
