// The example page's script, read from its own file.
function started() {
    status.innerText = "loaded";
    setTimeout("status.innerText = 'half a second in, ' + clock.ticks + ' ticks'", 500);
}
