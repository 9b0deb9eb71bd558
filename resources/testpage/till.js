// The test till page: posts the app's script messages and shows what the app calls back.
// window.tillTest is what an automated test reads back through the web view.
window.tillTest = {
    redHeaderCalls: 0,
    frameRedHeaderCalls: 0,
    received: [],
    errors: [],
};

function show(text) {
    const list = document.getElementById("received");
    if (list) {
        const item = document.createElement("li");
        item.textContent = text;
        list.appendChild(item);
    }
}

function receive(name, args) {
    window.tillTest.received.push({name: name, args: Array.from(args)});
    show(name + "(" + Array.from(args).map((a) => JSON.stringify(a)).join(", ") + ")");
}

function redHeader() {
    window.tillTest.redHeaderCalls += 1;
    const header = document.getElementById("header");
    header.classList.add("red");
    document.getElementById("redHeaderCount").textContent =
        "redHeader: " + window.tillTest.redHeaderCalls;
}

function addPrinter(index, name) {
    receive("addPrinter", arguments);
}

function iosBarcode(code) {
    receive("iosBarcode", arguments);
}

function iOsKelvoPaymentResult(reference) {
    receive("iOsKelvoPaymentResult", arguments);
}

function post(name, body) {
    try {
        window.webkit.messageHandlers[name].postMessage(body);
        show("sent " + name);
    } catch (error) {
        window.tillTest.errors.push(name + ": " + error);
        show("could not send " + name + ": " + error);
    }
}

document.addEventListener("DOMContentLoaded", () => {
    for (const button of document.querySelectorAll("button[data-name]")) {
        button.addEventListener("click", () => {
            post(button.dataset.name, JSON.parse(button.dataset.body));
        });
    }
});
