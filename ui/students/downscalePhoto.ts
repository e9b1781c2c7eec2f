import { photoTargetSize } from "./photoSize";

export const photoJpegQuality = 0.7;

function readAsDataUrl(file: Blob): Promise<string | null> {
  return new Promise((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(typeof reader.result === "string" ? reader.result : null);
    reader.onerror = () => resolve(null);
    reader.readAsDataURL(file);
  });
}

function decodeImage(source: string): Promise<HTMLImageElement | null> {
  return new Promise((resolve) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => resolve(null);
    image.src = source;
  });
}

// Reduces a picked picture to a small JPEG data URL for the students table. Delivers null for
// a file that cannot be read or decoded, so the caller keeps the photo it had.
export async function downscalePhoto(file: Blob): Promise<string | null> {
  const source = await readAsDataUrl(file);
  if (source === null) return null;
  const image = await decodeImage(source);
  if (image === null || image.naturalWidth === 0 || image.naturalHeight === 0) return null;

  const size = photoTargetSize(image.naturalWidth, image.naturalHeight);
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext("2d");
  if (context === null) return null;
  // Nothing is painted underneath: transparent areas come out black, as JPEG has no alpha.
  context.drawImage(image, 0, 0, size.width, size.height);
  const encoded = canvas.toDataURL("image/jpeg", photoJpegQuality);
  return encoded.startsWith("data:image/jpeg") ? encoded : null;
}
