#pragma once
#include <string>

#include "platform/browser/IHTMLElement.h"
#include "platform/com/ComPtr.h"

// The error windows that have been asked for and have not reported back:
// one map for the process from the key placed in a window's URL to the
// element of the model that opened it. The browser may run pages on more
// than one thread, so every use takes the registry's lock.
namespace error_window_registry {

// Records the key for the model's element, replacing an entry of that key.
void Register(const std::string& key, IHTMLElement* modelElement);

// The element registered under key, removed from the registry; null when
// the key is not there.
ComPtr<IHTMLElement> Claim(const std::string& key);

// Drops every entry of the model's element: a model that leaves its page
// is never handed a window.
void RemoveElement(IHTMLElement* modelElement);

// A key no other window of the process has: the document's unique id
// (which repeats from page to page) with a number of the process.
std::string NewKey(const std::string& documentUniqueId);

}  // namespace error_window_registry
