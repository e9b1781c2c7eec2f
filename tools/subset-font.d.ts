// The part of subset-font's interface the build uses; the package ships no types of its own.
declare module "subset-font" {
  type SubsetOptions = { targetFormat?: "sfnt" | "woff" | "woff2" | "truetype" };
  export default function subsetFont(font: Buffer, text: string, options?: SubsetOptions): Promise<Buffer>;
}
