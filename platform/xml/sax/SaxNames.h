#pragma once
#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "platform/com/BStr.h"

// The texts of the names, prefixes and namespaces of one parse, each made
// once rather than for every event. libxml2 keeps them in the parser's
// dictionary, where one pointer stands for one text until the parse ends;
// a pointer the dictionary does not own has its text compared on every use
// and made again when it changed. A text stays valid while the parse runs,
// unless it came from such a pointer, which keeps it only until the next
// question about the same pointer.
class SaxNames {
public:
    SaxNames();

    // Starts a parse whose names live in `dictionary`.
    void begin(xmlDictPtr dictionary);

    // The text, "" for null.
    const BStr& text(const xmlChar* name) { return qualified(nullptr, name); }
    // "prefix:localName", or the local name alone without a prefix.
    const BStr& qualified(const xmlChar* prefix, const xmlChar* localName)
    {
        const NamePair key{prefix, localName};
        const Slot& slot = find(key);
        return slot.lasting ? slot.known->text : lookUp(key);
    }

private:
    using NamePair = std::pair<const xmlChar*, const xmlChar*>;
    struct Known {
        BStr text;
        // Made from names of the dictionary, which keep their text.
        bool lasting = false;
    };
    struct Slot {
        NamePair key{};
        Known* known = nullptr;
        // A copy of the text's flag, so that a hit reads the slot alone.
        bool lasting = false;
    };

    // Fibonacci hashing: the top bits of the product depend on every bit of
    // the pointers.
    std::size_t SlotOf(const NamePair& key) const
    {
        const std::uint64_t mixed = (Bits(key.first) * 31 + Bits(key.second)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(mixed >> 32) & lastSlot_;
    }
    static std::uint64_t Bits(const xmlChar* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }
    const BStr& lookUp(const NamePair& key);
    // The slot that holds the key, else the free slot where it belongs.
    Slot& find(const NamePair& key)
    {
        std::size_t index = SlotOf(key);
        while (slots_[index].known && slots_[index].key != key) index = (index + 1) & lastSlot_;
        return slots_[index];
    }
    void grow();
    bool owned(const xmlChar* name) const;

    xmlDictPtr dictionary_ = nullptr;
    // The texts, in a deque so that they stay where they are.
    std::deque<Known> known_;
    // An open-addressed table of the texts: a power of two in size, at most
    // half full.
    std::vector<Slot> slots_;
    std::size_t lastSlot_;  // the size less one, a mask of the index bits
};
