/*
 * Implements the processor that runs a shared compiled stylesheet over one input node at a time.
 * put_input keeps a DOM node that maps to a libxml2 node, and transform checks the preconditions,
 * marks the processor busy and hands that node to runOn. runOn reuses an idle transformation
 * context over the input's document from the compiled stylesheet, or creates one. It runs the
 * context with this processor's parameters and extension objects and keeps the output only when
 * the run completed and no extension call recorded a failure. Failures go out through error_info,
 * described from the extension failure or from the library messages that an XsltErrorCapture
 * collected during the run.
 */
#include "platform/xml/xslt/CXSLProcessor.h"

#include <atomic>

#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/XmlNodeBridge.h"
#include "platform/xml/xslt/XsltCompiledStylesheet.h"
#include "platform/xml/xslt/XsltErrorCapture.h"
#include "platform/xml/xslt/XsltRunContext.h"

namespace {

// Marks the processor busy for the lifetime of a run.
class RunningFlag {
public:
    // The constructor sets the flag and the destructor clears it, so running_ is false again on
    // every way out of transform. Clearing to false rather than to the earlier value is enough
    // because transform refuses to start while the flag is set.
    explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& flag_;
};

// Only a dispatch or unknown variant carries an object; any other variant, empty included, yields
// null, which put_input rejects as an invalid argument.
IUnknown* ObjectIn(const Variant& value)
{
    if (value.type() == VT_DISPATCH) return value.asDispatch();
    if (value.type() == VT_UNKNOWN) return value.asUnknown();
    return nullptr;
}

// An extension failure takes precedence because it already names the failing function. Library
// messages come next, and with neither the generic text is used.
std::string Describe(const std::string& extensionFailure, const std::string& libraryMessages)
{
    if (!extensionFailure.empty()) return extensionFailure;
    if (!libraryMessages.empty()) return "The transformation failed: " + libraryMessages;
    return "The transformation failed";
}

}  // namespace

// Each processor draws its own number once, at construction, and passes it with every run.
CXSLProcessor::CXSLProcessor(ComPtr<IXSLTemplate> owner,
                             std::shared_ptr<const XsltCompiledStylesheet> stylesheet)
    : owner_(std::move(owner)), stylesheet_(std::move(stylesheet)), user_(NextUser())
{
}

// Numbers that tell processors apart for the transformation contexts they
// pass on, never reused (an address could be).
std::uint64_t CXSLProcessor::NextUser()
{
    // The counter is atomic so that processors created on different threads still get distinct
    // numbers; the pre-increment makes the first number 1.
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}

CXSLProcessor::~CXSLProcessor() = default;

HRESULT CXSLProcessor::put_input(const Variant& input)
{
    // An empty variant clears the input instead of failing.
    if (input.isEmpty()) {
        input_.reset();
        return S_OK;
    }
    ComPtr<IXMLDOMNode> node;
    // The QueryInterface result is not checked: on failure node stays null and the check below
    // rejects it, as it rejects a node for which NodeOf finds no libxml2 node.
    if (IUnknown* object = ObjectIn(input)) object->QueryInterface(IXMLDOMNode::iid, node.putVoid());
    if (!node || !xml_bridge::NodeOf(node.get()))
        return error_info::Fail(E_INVALIDARG, "The input must be a node of this DOM");
    input_ = std::move(node);
    return S_OK;
}

HRESULT CXSLProcessor::get_input(Variant* input)
{
    if (!input) return E_POINTER;
    *input = input_ ? Variant(ComPtr<IDispatch>(input_)) : Variant();
    return S_OK;
}

HRESULT CXSLProcessor::get_ownerTemplate(IXSLTemplate** owner)
{
    return ReturnInterface(owner_, owner);
}

HRESULT CXSLProcessor::transform(VARIANT_BOOL* done)
{
    if (!done) return E_POINTER;
    *done = VARIANT_FALSE;
    // This is where a transformation that an extension object starts on this same processor during
    // a run is refused.
    if (running_) return error_info::Fail(E_FAIL, "The processor is already running a transformation");
    if (!input_) return error_info::Fail(E_FAIL, "No input node has been set");
    ComPtr<IXMLDOMNode> input = input_;  // stays alive even if the input is changed during the run
    xmlNodePtr node = xml_bridge::NodeOf(input.get());
    // A run needs the node's document, because idle contexts are found and created per document.
    if (!node || !node->doc) return error_info::Fail(E_FAIL, "The input node does not belong to a document");
    // The flag is set only after every precondition has passed, so a refused call never leaves the
    // processor marked busy.
    RunningFlag running(running_);
    HRESULT hr = runOn(node);
    // done stays false on any failure, including one that runOn reports.
    if (SUCCEEDED(hr)) *done = VARIANT_TRUE;
    return hr;
}

HRESULT CXSLProcessor::runOn(xmlNodePtr node)
{
    // The capture is created before anything else so it collects the messages of context creation
    // as well as of the run; its destructor restores the previous handlers when runOn returns.
    XsltErrorCapture capture;
    // Clearing the earlier output here means a failed run leaves get_output empty instead of
    // showing a previous result.
    objects_.beginRun();
    output_.clear();
    // A reused context may have last served another processor of the same stylesheet, so it is
    // given this processor's number and extension objects before it runs.
    std::unique_ptr<XsltRunContext> context = stylesheet_->TakeIdleContext(node->doc);
    if (context) context->serve(user_, objects_);
    if (!context) context = XsltRunContext::Create(*stylesheet_, node->doc, user_, objects_);
    // A context that cannot be created has no extension failure to report, so only the library
    // messages are described.
    if (!context) return error_info::Fail(E_FAIL, Describe({}, capture.messages()));
    bool completed = context->run(node, parameters_);
    // Completion alone does not decide the outcome: the run also counts as failed when an
    // extension call recorded a failure.
    std::string extensionFailure = objects_.failure();
    bool failed = !completed || !extensionFailure.empty();
    if (!failed) output_ = context->output();
    // The context goes back to the stylesheet only after a clean run, only when it is at its base,
    // and only when the stylesheet's contexts can serve many runs. It is rested first, and the
    // stylesheet may drop an older context to make room.
    if (!failed && context->isAtBase() && stylesheet_->servesManyRuns()) {
        context->rest();
        stylesheet_->KeepIdleContext(std::move(context));
    }
    // Any context that was not handed back is freed here, before endRun releases the run's
    // extension results.
    context.reset();
    objects_.endRun();
    if (failed) return error_info::Fail(E_FAIL, Describe(extensionFailure, capture.messages()));
    return S_OK;
}

HRESULT CXSLProcessor::reset()
{
    // reset is refused during a run, just as transform is.
    if (running_) return error_info::Fail(E_FAIL, "The processor is already running a transformation");
    // The transform contexts the stylesheet keeps are only a cache of the
    // compiled stylesheet bound to a document; they serve the next input as
    // well.
    input_.reset();
    // Parameters and extension objects survive reset and apply to the next transformation.
    output_.clear();
    return S_OK;
}

HRESULT CXSLProcessor::get_output(Variant* output)
{
    // Before any successful run, and after reset or a failed run, the output is an empty string.
    if (!output) return E_POINTER;
    *output = Variant(BStr(output_));
    return S_OK;
}

HRESULT CXSLProcessor::addParameter(const BStr& name, const Variant& value, const BStr& namespaceURI)
{
    // A parameter without a name is rejected before parameters_ sees it; parameters_.set reports
    // in problem why a value does not fit.
    if (name.isEmpty()) return error_info::Fail(E_INVALIDARG, "A parameter needs a name");
    std::string problem;
    if (!parameters_.set(name.str(), namespaceURI.str(), value, &problem))
        return error_info::Fail(E_INVALIDARG, "Parameter " + name.str() + " cannot take " + problem);
    return S_OK;
}

HRESULT CXSLProcessor::addObject(IDispatch* object, const BStr& namespaceURI)
{
    // A null object removes the registration for that URI, because set erases the entry instead of
    // storing null.
    objects_.set(namespaceURI.str(), object);
    return S_OK;
}

const DispatchTable<CXSLProcessor>& CXSLProcessor::Members()
{
    using Self = CXSLProcessor;
    using dispatch::Getter;
    using dispatch::Method;
    // The table is built once and maps each dispatch id and name to its accessor or method.
    static const DispatchTable<Self> table{
        {1, "input", dispatch::Property(&Self::get_input, &Self::put_input)},
        {2, "output", Getter(&Self::get_output)},
        {3, "ownerTemplate", Getter(&Self::get_ownerTemplate)},
        {4, "transform", Method(&Self::transform)},
        {5, "reset", Method(&Self::reset)},
        // A parameter without a namespace is in no namespace.
        {6, "addParameter", Method(&Self::addParameter, {Variant("")})},
        {7, "addObject", Method(&Self::addObject)},
    };
    return table;
}
