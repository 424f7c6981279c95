// The classes formcore serves as an in-process component library. Its entry
// points, object counts and registration come from common/; its registry
// script is resources/RegistryScript.txt.
#include "common/ServedClass.h"
#include "common/ServerObject.h"
#include "engine/actions/CActionAction.h"
#include "engine/actions/CDelete.h"
#include "engine/actions/CDestroyAction.h"
#include "engine/actions/CDuplicateAction.h"
#include "engine/actions/CInsert.h"
#include "engine/actions/CMessageAction.h"
#include "engine/actions/CSetIndex.h"
#include "engine/actions/CSetValue.h"
#include "engine/controls/CAlert.h"
#include "engine/controls/CFilename.h"
#include "engine/controls/CHint.h"
#include "engine/controls/CInput.h"
#include "engine/controls/CMediatype.h"
#include "engine/controls/COutput.h"
#include "engine/controls/CRange.h"
#include "engine/controls/CRepeat.h"
#include "engine/controls/CRepeatItem.h"
#include "engine/controls/CSecret.h"
#include "engine/controls/CSelectChoices.h"
#include "engine/controls/CSelectCopy.h"
#include "engine/controls/CSelectEnd.h"
#include "engine/controls/CSelectItem.h"
#include "engine/controls/CSelectItemset.h"
#include "engine/controls/CSelectMany.h"
#include "engine/controls/CSelectOne.h"
#include "engine/controls/CSelectValue.h"
#include "engine/controls/CSubmit.h"
#include "engine/controls/CTextArea.h"
#include "engine/controls/CTrigger.h"
#include "engine/controls/CUpload.h"
#include "engine/controls/CXFormsHelp.h"
#include "engine/controls/CXFormsLabel.h"
#include "engine/errors/CWindowCommunication.h"
#include "engine/expr/CVQXPathEvaluator.h"
#include "engine/expr/CXFormsSchemaCache.h"
#include "engine/framework/CElementFactory.h"
#include "engine/framework/CEventListenerElement.h"
#include "engine/framework/ElementClassIds.h"
#include "engine/model/CBind.h"
#include "engine/model/CExtension.h"
#include "engine/model/CInstance.h"
#include "engine/model/CMDGraph.h"
#include "engine/model/CModel.h"
#include "engine/model/CSchemaWrapper.h"
#include "engine/render/CBooleanInput.h"
#include "engine/render/CCompactSelectMany.h"
#include "engine/render/CCompactSelectOne.h"
#include "engine/render/CFullInputRender.h"
#include "engine/render/CFullSecretRender.h"
#include "engine/render/CFullSelectMany.h"
#include "engine/render/CFullSelectOne.h"
#include "engine/render/CMinimalTrigger.h"
#include "engine/render/COutputRender.h"
#include "engine/render/CTextAreaInput.h"
#include "engine/render/CTriggerRender.h"

namespace {

// Each entry pairs a class id with ServerObject<T>::Create, which builds T with no arguments, so
// every class listed must be default-constructible. Each object it makes counts as live for
// DllCanUnloadNow until it is destroyed. CServerClassFactory::GetClassObject scans these entries
// in order and serves the first whose id matches, so a repeated id would hide the later entry. A
// factory keeps a reference to its entry, and the array's static storage keeps that reference
// valid while the library is loaded. Adding a class needs its header included above and an entry
// here.
constexpr ServedClass kFormcoreClasses[] = {
    {CLSID_VQXPathEvaluator, &ServerObject<CVQXPathEvaluator>::Create},
    {CLSID_XFormsSchemaCache, &ServerObject<CXFormsSchemaCache>::Create},
    {CLSID_MDGraph, &ServerObject<CMDGraph>::Create},
    {CLSID_ElementFactory, &ServerObject<CElementFactory>::Create},
    {CLSID_Model, &ServerObject<CModel>::Create},
    {CLSID_EventListenerElement, &ServerObject<CEventListenerElement>::Create},
    {CLSID_Instance, &ServerObject<CInstance>::Create},
    {CLSID_Bind, &ServerObject<CBind>::Create},
    {CLSID_Alert, &ServerObject<CAlert>::Create},
    {CLSID_Filename, &ServerObject<CFilename>::Create},
    {CLSID_Hint, &ServerObject<CHint>::Create},
    {CLSID_Input, &ServerObject<CInput>::Create},
    {CLSID_Mediatype, &ServerObject<CMediatype>::Create},
    {CLSID_Output, &ServerObject<COutput>::Create},
    {CLSID_Range, &ServerObject<CRange>::Create},
    {CLSID_Secret, &ServerObject<CSecret>::Create},
    {CLSID_SelectChoices, &ServerObject<CSelectChoices>::Create},
    {CLSID_SelectCopy, &ServerObject<CSelectCopy>::Create},
    {CLSID_SelectEnd, &ServerObject<CSelectEnd>::Create},
    {CLSID_SelectItem, &ServerObject<CSelectItem>::Create},
    {CLSID_SelectItemset, &ServerObject<CSelectItemset>::Create},
    {CLSID_SelectMany, &ServerObject<CSelectMany>::Create},
    {CLSID_SelectOne, &ServerObject<CSelectOne>::Create},
    {CLSID_SelectValue, &ServerObject<CSelectValue>::Create},
    {CLSID_Submit, &ServerObject<CSubmit>::Create},
    {CLSID_TextArea, &ServerObject<CTextArea>::Create},
    {CLSID_Repeat, &ServerObject<CRepeat>::Create},
    {CLSID_RepeatItem, &ServerObject<CRepeatItem>::Create},
    {CLSID_Trigger, &ServerObject<CTrigger>::Create},
    {CLSID_Upload, &ServerObject<CUpload>::Create},
    {CLSID_XFormsHelp, &ServerObject<CXFormsHelp>::Create},
    {CLSID_XFormsLabel, &ServerObject<CXFormsLabel>::Create},
    {CLSID_BooleanInput, &ServerObject<CBooleanInput>::Create},
    {CLSID_FullInputRender, &ServerObject<CFullInputRender>::Create},
    {CLSID_FullSecretRender, &ServerObject<CFullSecretRender>::Create},
    {CLSID_CompactSelectOne, &ServerObject<CCompactSelectOne>::Create},
    {CLSID_CompactSelectMany, &ServerObject<CCompactSelectMany>::Create},
    {CLSID_FullSelectOne, &ServerObject<CFullSelectOne>::Create},
    {CLSID_FullSelectMany, &ServerObject<CFullSelectMany>::Create},
    {CLSID_MinimalTrigger, &ServerObject<CMinimalTrigger>::Create},
    {CLSID_OutputRender, &ServerObject<COutputRender>::Create},
    {CLSID_TextAreaInput, &ServerObject<CTextAreaInput>::Create},
    {CLSID_TriggerRender, &ServerObject<CTriggerRender>::Create},
    {CLSID_SchemaWrapper, &ServerObject<CSchemaWrapper>::Create},
    {CLSID_Extension, &ServerObject<CExtension>::Create},
    {CLSID_WindowCommunication, &ServerObject<CWindowCommunication>::Create},
    {CLSID_ActionAction, &ServerObject<CActionAction>::Create},
    {CLSID_SetIndex, &ServerObject<CSetIndex>::Create},
    {CLSID_SetValue, &ServerObject<CSetValue>::Create},
    {CLSID_Insert, &ServerObject<CInsert>::Create},
    {CLSID_Delete, &ServerObject<CDelete>::Create},
    {CLSID_DuplicateAction, &ServerObject<CDuplicateAction>::Create},
    {CLSID_DestroyAction, &ServerObject<CDestroyAction>::Create},
    {CLSID_MessageAction, &ServerObject<CMessageAction>::Create},
};

}  // namespace

// Hands the whole array to the common entry points as a span over its static storage, so nothing
// is copied and the span stays valid. The declaration is hidden, so the symbol is not exported and
// calls inside formcore bind to this definition.
std::span<const ServedClass> ServedClasses()
{
    return kFormcoreClasses;
}
