// Draws a small receipt on a canvas and sends it to the app as the till page does: a PNG data
// URL posted as "iOsmPopImagePrint".
function printReceipt() {
    const canvas = document.createElement("canvas");
    canvas.width = 384;
    canvas.height = 260;
    const g = canvas.getContext("2d");
    g.fillStyle = "white";
    g.fillRect(0, 0, canvas.width, canvas.height);
    g.fillStyle = "black";
    g.font = "bold 28px sans-serif";
    g.textAlign = "center";
    g.fillText("Test till", 192, 40);
    g.font = "20px sans-serif";
    g.textAlign = "left";
    const lines = [["Coffee", "2.50"], ["Croissant", "1.80"], ["Water", "1.20"]];
    lines.forEach(([item, price], i) => {
        g.fillText(item, 16, 90 + i * 30);
        g.textAlign = "right";
        g.fillText(price, 368, 90 + i * 30);
        g.textAlign = "left";
    });
    g.fillRect(16, 180, 352, 3);
    g.font = "bold 24px sans-serif";
    g.fillText("Total", 16, 220);
    g.textAlign = "right";
    g.fillText("5.50", 368, 220);
    post("iOsmPopImagePrint", canvas.toDataURL("image/png"));
}

document.addEventListener("DOMContentLoaded", () => {
    document.getElementById("print-receipt").addEventListener("click", printReceipt);
});
