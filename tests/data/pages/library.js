// Read by a page's script element through its src attribute.
function fromLibrary(name) { return "library says " + name; }
