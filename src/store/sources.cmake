# Sources of src/store, added to the component library.
target_sources(ordwen PRIVATE)
