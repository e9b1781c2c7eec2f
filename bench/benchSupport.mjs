// What the benchmarks in the real web view share: signing in, a sample photo and the median.

import { By, until } from "selenium-webdriver";

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

export async function signIn(driver) {
  const user = await driver.wait(until.elementLocated(By.id("login-username")), 15000);
  await user.sendKeys("admin");
  await driver.findElement(By.id("login-password")).sendKeys("test-admin-pass");
  await driver.findElement(By.css("button[type=submit]")).click();
  await driver.wait(until.elementLocated(By.css(".sidebar")), 15000);
}

// A real JPEG from the web view's own encoder: a noisy 300 x 225 picture at quality 0.7, about the
// size an admission photo reaches after its reduction.
export async function samplePhoto(driver) {
  return driver.executeScript(`
    const canvas = document.createElement("canvas");
    canvas.width = 300; canvas.height = 225;
    const context = canvas.getContext("2d");
    const image = context.createImageData(300, 225);
    let seed = 7;
    for (let i = 0; i < image.data.length; i += 4) {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      const x = (i / 4) % 300, y = Math.floor(i / 4 / 300);
      image.data[i] = (x + (seed & 63)) & 255;
      image.data[i + 1] = (y + ((seed >> 6) & 63)) & 255;
      image.data[i + 2] = ((x ^ y) + ((seed >> 12) & 63)) & 255;
      image.data[i + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    return canvas.toDataURL("image/jpeg", 0.7);`);
}

// A photo of its own for each variant, a student say (a comment segment after the JPEG's start
// marker), so the web view cannot decode one picture for all.
export function photoVariant(base, variant) {
  const bytes = Buffer.from(base.slice("data:image/jpeg;base64,".length), "base64");
  const note = Buffer.from(`photo ${variant}`, "ascii");
  const segment = Buffer.alloc(4);
  segment[0] = 0xff;
  segment[1] = 0xfe;
  segment.writeUInt16BE(note.length + 2, 2);
  return "data:image/jpeg;base64," + Buffer.concat([bytes.subarray(0, 2), segment, note, bytes.subarray(2)]).toString("base64");
}
