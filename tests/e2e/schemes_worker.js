// One of several processes saving schemes of their own into one store at the same time.
// The driver defines WORKER, COUNT and ROUNDS.
load("schemes_common.js");

for (var round = 1; round <= ROUNDS; ++round) {
    for (var k = 1; k <= COUNT; ++k)
        saveMarked("w" + WORKER + "-" + k, 1000 * WORKER + 10 * round + k);
}
print("worker", WORKER, "done");
