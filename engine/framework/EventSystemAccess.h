#pragma once
#include "platform/com/BStr.h"
#include "platform/com/HResult.h"

class CEventSystem;
struct IDOMEventContextInfo;
struct IHTMLElement;
struct IUnknown;

// The event system of the element's window, made on first use (one per
// window for the whole process).
HRESULT GetEventSystem(IHTMLElement* element, CEventSystem** system);

// Raises an XForms or DOM event by name at target (an HTML element, or the
// behaviour of an XForms element, which stands for its element), with the
// bubbles and cancelable flags the event table gives the name. An element
// with an XForms behaviour dispatches it itself, so that its default action
// follows an uncancelled dispatch; any other element has it dispatched with
// no default action. A name outside the table dispatches nothing: S_FALSE.
HRESULT DispatchXFormsEvent(IUnknown* target, const BStr& name, IDOMEventContextInfo* info);

// Empty context information for an event raised in the element's window.
HRESULT CreateContextInfo(IHTMLElement* element, IDOMEventContextInfo** info);
