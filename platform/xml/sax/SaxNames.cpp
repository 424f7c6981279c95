/*
 * Caches the BStr texts of libxml2 name pointers for a SaxParseRun. Entries are keyed by the pair
 * of prefix and local-name pointers, in an open-addressed table whose slots point into a deque of
 * Known texts. The inline qualified returns a lasting slot's text at once; anything else goes
 * through lookUp, which creates the text or rebuilds it. begin empties the table for each parse,
 * because the previous parse's pointers no longer stand for their texts.
 */
#include "platform/xml/sax/SaxNames.h"

#include <string>
#include <string_view>

namespace {

// Must be a power of two, since lastSlot_ masks the index.
constexpr std::size_t kFirstSlots = 256;

std::string_view View(const xmlChar* text)
{
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Checks a cached text against the name without building it: prefix "a" and local name "b" need
// size 3, a leading "a", ':' at 1 and a trailing "b".
bool Spells(std::string_view text, const xmlChar* prefix, std::string_view localName)
{
    if (!prefix) return text == localName;
    const std::string_view prefixText = View(prefix);
    return text.size() == prefixText.size() + 1 + localName.size() && text.starts_with(prefixText) &&
           text[prefixText.size()] == ':' && text.ends_with(localName);
}

BStr MakeName(const xmlChar* prefix, std::string_view localName)
{
    if (!prefix) return BStr(localName);
    std::string text(View(prefix));
    return BStr(text.append(":").append(localName));
}

}  // namespace

SaxNames::SaxNames() : slots_(kFirstSlots), lastSlot_(kFirstSlots - 1) {}

void SaxNames::begin(xmlDictPtr dictionary)
{
    dictionary_ = dictionary;
    // Nothing was stored, so the table is still as the constructor made it.
    if (known_.empty()) return;  // the table is as it was made
    known_.clear();
    slots_.assign(kFirstSlots, {});
    lastSlot_ = kFirstSlots - 1;
}

// A name met for the first time, or one whose text may have changed.
const BStr& SaxNames::lookUp(const NamePair& key)
{
    Slot* slot = &find(key);
    if (!slot->known) {
        // Grows before the new entry would fill more than half: with 256 slots, the 129th entry
        // gives 2 * 129 = 258 > 256. Growing moves the slots, so the slot must be found again.
        if (2 * (known_.size() + 1) > slots_.size()) {
            grow();
            slot = &find(key);
        }
        *slot = {key, &known_.emplace_back()};
    }
    Known& known = *slot->known;
    if (known.lasting) return known.text;
    const std::string_view localText = View(key.second);
    // A pointer the dictionary does not own is rebuilt only when its spelling no longer matches.
    if (known.text.isNull() || !Spells(known.text.view(), key.first, localText))
        known.text = MakeName(key.first, localText);
    // The flag is copied into the slot so the next qualified call can return without lookUp; a
    // null pointer counts as owned.
    known.lasting = slot->lasting = owned(key.first) && owned(key.second);
    return known.text;
}

void SaxNames::grow()
{
    // Doubles the table and reinserts every used slot; Known pointers stay valid because the deque
    // never moves them.
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    lastSlot_ = slots_.size() - 1;
    for (const Slot& slot : old)
        if (slot.known) find(slot.key) = slot;
}

bool SaxNames::owned(const xmlChar* name) const
{
    return !name || (dictionary_ && xmlDictOwns(dictionary_, name) == 1);
}
