/*
 * Class factory for the test MIME filter. Each CreateInstance counts a filter in the shared log
 * and returns a new filter of the factory's behaviour. A factory built as failing returns
 * E_OUTOFMEMORY and counts nothing.
 */
#include "tests/host/net/CTestFilterFactory.h"

#include "platform/com/ErrorInfo.h"

CTestFilterFactory::CTestFilterFactory(FilterBehaviour behaviour, std::shared_ptr<FilterLog> log,
                                       bool failing)
    : behaviour_(behaviour), log_(std::move(log)), failing_(failing)
{
}

HRESULT CTestFilterFactory::CreateInstance(IUnknown*, const IID& iid, void** object)
{
    if (failing_) return error_info::Fail(E_OUTOFMEMORY, "the test factory makes no filters");
    ++log_->filtersMade;
    return MakeObject<CTestMimeFilter>(behaviour_, log_)->QueryInterface(iid, object);
}
