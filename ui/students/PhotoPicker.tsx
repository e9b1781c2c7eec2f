import { useState, type ChangeEvent } from "react";
import { downscalePhoto } from "./downscalePhoto";
import styles from "./PhotoPicker.module.css";

type PhotoPickerProps = {
  photo: string;
  caption: string;
  hint: string;
  previewWidth: number;
  previewHeight: number;
  onPhoto: (photo: string) => void;
};

// The photo block of the admission and edit forms: a preview, an image picker and a hint. A
// picked file is reduced before it reaches the draft; one that is no readable image changes
// nothing.
export function PhotoPicker({ photo, caption, hint, previewWidth, previewHeight, onPhoto }: PhotoPickerProps) {
  const [inputKey, setInputKey] = useState(0);

  const pick = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    if (!file) return;
    const reduced = await downscalePhoto(file);
    if (reduced !== null) onPhoto(reduced);
    // A fresh input lets the same file be picked again after the draft was reset.
    setInputKey((key) => key + 1);
  };

  return (
    <div className={styles.picker}>
      <div className={styles.preview} style={{ width: previewWidth, height: previewHeight }}>
        {photo ? (
          <img src={photo} alt="Student" className={`${styles.image} photo-picker__image`} />
        ) : (
          <i className={`fas fa-user-shield ${styles.placeholder}`} />
        )}
      </div>
      <div className={styles.controls}>
        <label className={styles.caption}>
          {caption}
          <input key={inputKey} type="file" accept="image/*" name="photo" onChange={pick} />
        </label>
        <p className={styles.hint}>{hint}</p>
      </div>
    </div>
  );
}
