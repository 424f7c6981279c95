// The page operations the page-operations benchmark measures, written once
// for the host's script and for a browser's: prepare(op, n, k) readies k
// operations on a page of n table rows (rows r0… with cells a0… and b0…,
// inside the body "tb"); run(op, k) does them. Operations reach rows spread
// over the whole table.
var pageOps = (function () {
    var state = {};

    function spread(i, n) {
        return (i * 7919) % n;
    }
    function idOf(j, n) {
        if (j < n) return "r" + j;
        if (j < 2 * n) return "a" + (j - n);
        return "b" + (j - 2 * n);
    }
    function spreadIds(n, k) {
        var ids = [];
        for (var i = 0; i < k; ++i) ids.push(idOf(spread(i, 3 * n), n));
        return ids;
    }
    function spreadRows(n, k) {
        var rows = [], cells = [];
        var count = Math.min(n, k);
        for (var i = 0; i < count; ++i) {
            var j = spread(i, n);
            rows.push(document.getElementById("r" + j));
            cells.push(document.getElementById("a" + j));
        }
        state.rows = rows;
        state.cells = cells;
    }
    function makeRows(k) {
        var made = [];
        for (var i = 0; i < k; ++i) made.push(document.createElement("tr"));
        return made;
    }

    var ops = {
        getElementById: {
            prepare: function (n, k) { state.ids = spreadIds(n, k); },
            run: function (k) {
                var ids = state.ids;
                for (var i = 0; i < k; ++i) document.getElementById(ids[i]);
            }
        },
        createElement: {
            prepare: function () { state.made = []; },
            run: function (k) {
                var made = state.made;
                for (var i = 0; i < k; ++i) made.push(document.createElement("tr"));
            }
        },
        appendChild: {
            prepare: function (n, k) { state.made = makeRows(k); state.tb = document.getElementById("tb"); },
            run: function (k) {
                var made = state.made, tb = state.tb;
                for (var i = 0; i < k; ++i) tb.appendChild(made[i]);
            }
        },
        insertBefore: {
            prepare: function (n, k) { state.made = makeRows(k); state.tb = document.getElementById("tb"); spreadRows(n, k); },
            run: function (k) {
                var made = state.made, tb = state.tb, rows = state.rows;
                for (var i = 0; i < k; ++i) tb.insertBefore(made[i], rows[i % rows.length]);
            }
        },
        removeChild: {
            prepare: function (n, k) {
                ops.insertBefore.prepare(n, k);
                ops.insertBefore.run(k);
            },
            run: function (k) {
                var made = state.made, tb = state.tb;
                for (var i = 0; i < k; ++i) tb.removeChild(made[i]);
            }
        },
        insertAdjacentHTML: {
            prepare: function (n, k) { spreadRows(n, k); },
            run: function (k) {
                var cells = state.cells;
                for (var i = 0; i < k; ++i) cells[i % cells.length].insertAdjacentHTML("beforeEnd", "<b>x</b>");
            }
        },
        setGetAttribute: {
            prepare: function (n, k) { spreadRows(n, k); },
            run: function (k) {
                var rows = state.rows;
                for (var i = 0; i < k; ++i) {
                    var row = rows[i % rows.length];
                    row.setAttribute("title", "t" + i);
                    row.getAttribute("title");
                }
            }
        },
        innerTextSet: {
            prepare: function (n, k) { spreadRows(n, k); },
            run: function (k) {
                var cells = state.cells;
                for (var i = 0; i < k; ++i) cells[i % cells.length].innerText = "v" + i;
            }
        },
        parentElement: {
            prepare: function (n, k) { spreadRows(n, k); },
            run: function (k) {
                var cells = state.cells;
                for (var i = 0; i < k; ++i) cells[i % cells.length].parentElement;
            }
        },
        childrenAccess: {
            prepare: function (n, k) { spreadRows(n, k); },
            run: function (k) {
                var rows = state.rows;
                for (var i = 0; i < k; ++i) {
                    var row = rows[i % rows.length];
                    row.children[1];
                    row.childNodes.length;
                }
            }
        },
        sourceIndex: {
            prepare: function (n, k) { spreadRows(n, k); },
            run: function (k) {
                var rows = state.rows;
                for (var i = 0; i < k; ++i) rows[i % rows.length].sourceIndex;
            }
        },
        allById: {
            prepare: function (n, k) { state.ids = spreadIds(n, k); },
            run: function (k) {
                var ids = state.ids, all = document.all;
                for (var i = 0; i < k; ++i) all[ids[i]];
            }
        },
        tagNameIndex: {
            prepare: function (n) { state.n = n; },
            run: function (k) {
                var n = state.n;
                for (var i = 0; i < k; ++i) document.getElementsByTagName("td")[spread(i, 2 * n)];
            }
        },
        reachElement: {
            prepare: function () { state.tb = document.getElementById("tb"); },
            run: function (k) {
                var tb = state.tb, row = tb.firstChild;
                for (var i = 0; i < k; ++i) row = row.nextSibling || tb.firstChild;
            }
        }
    };

    return {
        names: function () {
            var names = [];
            for (var name in ops) names.push(name);
            return names;
        },
        prepare: function (op, n, k) { ops[op].prepare(n, k); },
        run: function (op, k) { ops[op].run(k); }
    };
})();
