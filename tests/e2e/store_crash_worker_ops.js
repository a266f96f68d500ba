// The crash test's fixed sequence of operations, shared by its worker and its check.
function operation(i) {
    var name = "c" + (i % 5);
    if (i % 7 == 6)
        return { name: name, del: true };
    return { name: name, del: false, marker: i + 1 };
}
