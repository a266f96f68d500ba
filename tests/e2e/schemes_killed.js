// Saves marked schemes in a loop until the driver kills the process; after each save that returned
// True it prints "saved <name> <marker>".
load("schemes_common.js");

for (var marker = 1; marker <= 100000; ++marker) {
    var name = "k" + marker % 5;
    saveMarked(name, marker);
    print("saved", name, marker);
}
