#pragma once
#include "engine/actions/IXFormsAction.h"

// The own interfaces of the action elements: each names its element's kind
// and adds nothing to IXFormsAction.

// The action element: runs its child actions in document order.
struct IXFormsActionAction : IXFormsAction {
    static constexpr IID iid{0x7ee51674, 0xb32f, 0x4115, {0x8f, 0x55, 0x37, 0x86, 0x04, 0x19, 0x2e, 0x06}};
    using Base = IXFormsAction;

protected:
    ~IXFormsActionAction() = default;
};

// setvalue: writes one node's value.
struct IXFormsSetValue : IXFormsAction {
    static constexpr IID iid{0xee77b13d, 0xc517, 0x4bc2, {0x98, 0xe6, 0x07, 0xcd, 0x85, 0x2a, 0x23, 0xe1}};
    using Base = IXFormsAction;

protected:
    ~IXFormsSetValue() = default;
};

// insert: adds a copy of a node-set's last node.
struct IXFormsInsert : IXFormsAction {
    static constexpr IID iid{0xd3741b63, 0x15cb, 0x4c71, {0xa2, 0x4b, 0xfc, 0xd1, 0x72, 0x5c, 0xe0, 0x8e}};
    using Base = IXFormsAction;

protected:
    ~IXFormsInsert() = default;
};

// delete: removes one node of a node-set.
struct IXFormsDelete : IXFormsAction {
    static constexpr IID iid{0x3f43c8ce, 0xf95f, 0x453c, {0xb1, 0x39, 0xe4, 0x09, 0x77, 0x81, 0x03, 0xa2}};
    using Base = IXFormsAction;

protected:
    ~IXFormsDelete() = default;
};

// duplicate: copies any node into the bound node.
struct IXFormsDuplicateAction : IXFormsAction {
    static constexpr IID iid{0x582c03b7, 0x7344, 0x4798, {0x8f, 0xe9, 0x7f, 0xd4, 0xb4, 0xce, 0x7c, 0x4f}};
    using Base = IXFormsAction;

protected:
    ~IXFormsDuplicateAction() = default;
};

// destroy: removes the bound node.
struct IXFormsDestroyAction : IXFormsAction {
    static constexpr IID iid{0xd7018387, 0xad56, 0x4ff5, {0x8e, 0x3f, 0x21, 0xb1, 0xbb, 0xbf, 0xe2, 0x0f}};
    using Base = IXFormsAction;

protected:
    ~IXFormsDestroyAction() = default;
};

// message: shows text to the user at its level.
struct IXFormsMessage : IXFormsAction {
    static constexpr IID iid{0x2c7138e3, 0x7024, 0x4f2f, {0x97, 0x2b, 0xce, 0x3d, 0xe6, 0x9d, 0xf8, 0xae}};
    using Base = IXFormsAction;

protected:
    ~IXFormsMessage() = default;
};
