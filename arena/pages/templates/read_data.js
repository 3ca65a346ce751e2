// The run's data is shown as text, and what a program or a file's name
// put in it stays inert: a control character, or one that turns the text
// around it (U+202A to U+202E, U+2066 to U+2069, the marks U+200E, U+200F
// and U+061C), is shown as its code, "<U+202E>". Tabs and line ends stay.
const inert = (key, value) =>
  typeof value !== "string"
    ? value
    : value.replace(
        /[\u0000-\u0008\u000b-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g,
        (c) => "<U+" + c.charCodeAt(0).toString(16).toUpperCase().padStart(4, "0") + ">",
      );
// The JSON of the element `id`, or null when it is empty.
const readData = (id) => JSON.parse(document.getElementById(id).textContent || "null", inert);
